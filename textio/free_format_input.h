#pragma once
// Free-format input: the records of one input statement become item values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "textio/units.h"

namespace textio {

enum class ReadFormat {
  free_format,
  text_field,  // "(A)": one text field as wide as the text item
};

// A value text as a 32-bit integer (wrapping); empty when a character is not
// allowed (error 10016).
[[nodiscard]] std::optional<std::int32_t> parse_int32(std::string_view value_text);
// A value text as a 32-bit real; empty when a character is not allowed.
[[nodiscard]] std::optional<float> parse_real32(std::string_view value_text);

// The reader's part of the statement in progress. Nothing of it outlasts
// finish_read except the room of value_text, which later statements reuse.
struct FreeFormatReader {
  ReadFormat mode = ReadFormat::free_format;
  Unit* unit = nullptr;            // the statement's unit, found by start_read
  RecordBuffer* record = nullptr;  // the statement's record
  char* value_text = nullptr;  // the current value's characters
  std::size_t value_capacity = 0;
  std::size_t value_length = 0;  // 0: a null value
  // Where the current value (or the comma or slash of a null value) begins
  // in its record.
  std::size_t value_start = 0;
  // Items, the current one included, that still take value_text.
  std::int32_t repeat_count = 0;
  // The last value was ended by the end of its record.
  bool ended_at_record_end = false;
};
// The one reader of the process.
FreeFormatReader& free_format_reader();

// Where a scan takes its next record when the current one is used up: `read`
// replaces the record's contents by the next record of `source` and returns
// 0, or returns the code of the error that ends the statement (10013 when
// there is none).
struct RecordSupplier {
  std::int32_t (*read)(void* source, RecordBuffer& record);
  void* source;
};

// The returning form of free-format reading, for any reader and record:
// the statements below use it on the process's reader, and so can a caller
// that wants to know what went wrong and go on.
//
// Before the first item of a statement (its first record in `record`).
void begin_items(FreeFormatReader& reader);
// The value for the next free-format item: its characters in value_text,
// none for a null value (the item keeps its value). Returns 0, or the code of
// the error that ends the statement: the supplier's, or 10004 when
// value_text cannot grow. Convert the value with parse_int32 or parse_real32.
[[nodiscard]] std::int32_t next_value(FreeFormatReader& reader, RecordBuffer& record,
                                      RecordSupplier more);
// The "(A)" text item: the next `length` characters of the record, or as
// many as remain, then blanks.
void take_text(RecordBuffer& record, char* text, std::size_t length);
// Gives back value_text: for readers other than the process's own.
void release_value_text(FreeFormatReader& reader);

// One input statement: start_read, get_item once per item, finish_read.
// An item for which no value comes (a null value) keeps its value.
void start_read(UnitDesignation unit, ReadFormat format);
void get_item(std::int32_t& item);
void get_item(float& item);
void get_item(char* text, std::size_t length);  // "(A)" only
void finish_read();

}  // namespace textio
