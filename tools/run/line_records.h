#pragma once
// Records of an input as the program gets them, with the place of every
// character: a data file read the way unit 1 reads it, or the answers the
// way the console gives them to the program.
//
// The bytes of a line become a record through the program's own steps
// (textio/line_to_record.h): a record is a line without its line feed; a CR
// anywhere is dropped; a tab becomes blanks up to the next tab stop
// (TABSIZE); the console keeps only the first 254 bytes of a line. A file's
// last line needs its line end to be a record; the console takes a last line
// without one, as its hook does.
//
// A line is held whole, as the program holds it, but within bounds, so that
// no input (a device that never ends a line, a tab stop of a billion
// columns) takes more memory than that: at most longest_record characters,
// the longest record of the program's files, and at most most_line_runs
// runs for where its tabs and carriage returns stand (each tab takes two,
// each CR one), 1.5 GiB. A line beyond them, or one that memory refuses, is
// not held: next() says 10004, as the program's failed allocation does, and
// unheld_line() says why.

#include <cstdint>
#include <string>

#include "textio/free_format_input.h"
#include "textio/line_to_record.h"
#include "textio/units.h"
#include "tools/run/diagnostics.h"

namespace tools {

inline constexpr std::size_t longest_record =
    static_cast<std::size_t>(textio::default_record_length_limit);
inline constexpr std::size_t most_line_runs = std::size_t{1} << 26;

class LineRecords {
 public:
  enum class Kind { file, console };

  // Reads from `fd`, which stays the caller's, with tab stops every
  // `tab_size` columns (at least 1, as textio::tab_size_from gives it).
  LineRecords(int fd, Kind kind, std::int32_t tab_size);
  ~LineRecords();
  LineRecords(const LineRecords&) = delete;
  LineRecords& operator=(const LineRecords&) = delete;

  // Replaces the record's contents by the next record. Returns 0, 10013 at
  // the end of the input, 10004 when the line cannot be held (then and
  // after), or the system's error code when a read fails.
  [[nodiscard]] std::int32_t next();
  // The same as a supplier for the free-format scanner (on record()).
  [[nodiscard]] textio::RecordSupplier supplier() { return {&supply, this}; }
  textio::RecordBuffer& record() { return record_; }

  // The place of a position of the current record; after the end of the
  // input, the place where it ended (column 1 of the line after the last
  // one, or of a last line that has no line end).
  [[nodiscard]] Place place(std::size_t position) const;
  // The line of the current record (or where the input ended).
  [[nodiscard]] std::int64_t line() const { return line_; }
  // True once next() has met the end of the input.
  [[nodiscard]] bool ended() const { return ended_; }
  // A file whose last line has bytes but no line end: that line's number
  // (the program can never read it); 0 otherwise. Known once ended().
  [[nodiscard]] std::int64_t unended_line() const { return unended_line_; }
  // That line holds more than blanks.
  [[nodiscard]] bool unended_line_has_text() const { return unended_has_text_; }

  // Why the line next() gave 10004 for is not held, in words for a message
  // ("line 3 is longer than ..."); empty while every line is.
  [[nodiscard]] std::string unheld_line() const;

 private:
  static std::int32_t supply(void* self, textio::RecordBuffer& record);
  // True when unread bytes wait in the block, reading the next block when
  // none do; false at the end of the input or when a read fails.
  [[nodiscard]] bool has_bytes();
  // Appends `bytes` to the record through the record's rules, growing it
  // as they need, within the bounds of a line; true when the line feed was
  // met. Sets unheld_ and returns false where the line cannot be held.
  bool append_line(const char* bytes, std::size_t available, std::size_t& consumed);
  // next() for the unheld line: 10004, the line counted.
  [[nodiscard]] std::int32_t not_held();
  [[nodiscard]] std::int32_t next_file_record();
  [[nodiscard]] std::int32_t next_console_record();

  int fd_;
  Kind kind_;
  std::int32_t tab_size_;
  textio::RecordBuffer record_{};
  textio::LineMap map_;  // where the current record's characters stand in its line
  std::int64_t line_ = 0;
  bool ended_ = false;
  std::int64_t unended_line_ = 0;
  bool unended_has_text_ = false;
  std::int32_t read_error_ = 0;
  enum class Unheld { no, too_long, too_many_runs, memory } unheld_ = Unheld::no;
  char block_[65536];
  std::size_t fill_ = 0;
  std::size_t position_ = 0;
  bool input_done_ = false;
};

}  // namespace tools
