#pragma once
// Free-format output: the items of one output statement become one record.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/units.h"
#include "textio/vector_clones.h"

namespace textio {

// Eight decimal digits d1..d8 and an exponent e: |v| ~ 0.d1d2...d8 x 10^e,
// the digits cut off after the eighth. Zero: all digits 0, e = 0.
struct DigitString {
  std::uint8_t digits[8];
  std::int32_t exponent;
};

// The DigitString of a finite 32-bit value.
[[nodiscard]] DigitString make_digits(float value);
// `digits` rounded half up on the single digit at `position` (1 = d1).
[[nodiscard]] DigitString round_digits(DigitString digits, std::int32_t position);

// Room an item needs in the output buffers below.
inline constexpr int item_buffer_size = 16;

// The characters of a real item, sign lead included; returns their count.
// It may use all item_buffer_size bytes of `out`: those past the count are
// scratch.
int format_real32(float value, char* out);
// The real items of values[0], values[stride], ... values[(count - 1) *
// stride], one after the other at `out`, each the characters format_real32
// gives; returns their count. `out` needs room for count * item_buffer_size
// characters: those past the count are scratch. The values are formatted a
// vector of them at a time, on the widest vector unit the machine has, or on
// the one named (which it must have); every unit gives the same characters.
std::size_t format_real32_run(const float* values, std::size_t count, std::size_t stride,
                              char* out);
std::size_t format_real32_run(const float* values, std::size_t count, std::size_t stride,
                              char* out, VectorUnit unit);
// The characters of an integer item, sign lead included; returns their count.
int format_int32(std::int32_t value, char* out);

// The writer's state between the calls of one output statement.
struct FreeFormatWriter {
  bool after_text = false;         // the last thing placed is a text or the opening blank
  Unit* unit = nullptr;            // the statement's unit, found by start_write
  RecordBuffer* record = nullptr;  // the statement's record
  std::size_t limit = 0;           // the unit's maximum record length
  std::size_t moved = 0;           // characters of a long record already given to its unit
};

// One output statement: start_write, put_item once per item, finish_write.
void start_write(UnitDesignation unit);
void put_item(std::string_view text);
void put_item(std::int32_t value);
void put_item(float value);
void put_item(double value) = delete;  // items are 32-bit; say which
// Real items values[0], values[stride], ... values[(count - 1) * stride], in
// order: the same as put_item for each (a matrix row is one such run).
void put_items(const float* values, std::size_t count, std::size_t stride);
void finish_write();

}  // namespace textio
