#include "tools/run/line_records.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "textio/run_time_errors.h"

namespace tools {

namespace {

// The console keeps this many bytes of a line (its line buffer, less the
// CR LF it adds).
constexpr std::size_t console_line_bytes = textio::console_block_size - 2;

}  // namespace

LineRecords::LineRecords(int fd, Kind kind, std::int32_t tab_size)
    : fd_(fd), kind_(kind), tab_size_(tab_size) {}

LineRecords::~LineRecords() { std::free(record_.data); }

bool LineRecords::has_bytes() {
  if (position_ < fill_) return true;
  if (input_done_) return false;
  ssize_t n;
  do {
    n = ::read(fd_, block_, sizeof block_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    input_done_ = true;
    if (n < 0) read_error_ = errno != 0 ? errno : EIO;
    return false;
  }
  fill_ = static_cast<std::size_t>(n);
  position_ = 0;
  return true;
}

bool LineRecords::append_line(const char* bytes, std::size_t available, std::size_t& consumed) {
  consumed = 0;
  for (;;) {
    // A byte adds two runs to the map at most: the map is offered no more
    // bytes than it has room for. Once a doubling of its storage would pass
    // the bound, it is given the bound's room at once, and never grows past.
    const std::size_t runs = map_.runs.size();
    const std::size_t offered = std::min(available - consumed, (most_line_runs - runs) / 2);
    if (offered == 0 && consumed < available) {
      unheld_ = Unheld::too_many_runs;
      return false;
    }
    if (map_.runs.capacity() > most_line_runs / 2) map_.runs.reserve(most_line_runs);
    const textio::LineScan scan =
        textio::append_line_bytes(record_, bytes + consumed, offered, tab_size_, map_);
    consumed += scan.consumed;
    if (scan.line_ended) return true;
    if (scan.needed == 0) {
      if (consumed == available) return false;
      continue;
    }
    if (scan.needed > longest_record) {
      unheld_ = Unheld::too_long;
      return false;
    }
    // The record grows as the program's does, up to the bound.
    std::size_t capacity = textio::grown_capacity(record_.capacity, scan.needed);
    if (capacity == 0 || capacity > longest_record) capacity = longest_record;
    void* grown = std::realloc(record_.data, capacity);
    if (grown == nullptr) {
      unheld_ = Unheld::memory;
      return false;
    }
    record_.data = static_cast<char*>(grown);
    record_.capacity = capacity;
  }
}

std::int32_t LineRecords::not_held() {
  ++line_;
  record_.length = 0;
  map_.clear();
  return textio::error_buffer_allocation;
}

std::int32_t LineRecords::next() {
  record_.length = 0;
  record_.position = 0;
  map_.clear();
  if (unheld_ != Unheld::no) return textio::error_buffer_allocation;
  if (ended_) return textio::error_read_past_end;
  try {
    return kind_ == Kind::console ? next_console_record() : next_file_record();
  } catch (const std::bad_alloc&) {  // the map's storage refused
    unheld_ = Unheld::memory;
    return not_held();
  }
}

std::string LineRecords::unheld_line() const {
  const std::string line = "line " + std::to_string(line_);
  switch (unheld_) {
    case Unheld::too_long:
      return line + " is longer than biplot-tools holds a line: " + std::to_string(longest_record) +
             " characters, the longest record of biplot-compare's files";
    case Unheld::too_many_runs:
      return line + " holds more tabs and carriage returns than biplot-tools keeps the places of (" +
             std::to_string(most_line_runs / 2) + ")";
    case Unheld::memory:
      return "not enough memory to hold " + line + ", which is read whole as biplot-compare reads it: " +
             program_error(textio::error_buffer_allocation);
    default:
      return {};
  }
}

std::int32_t LineRecords::next_file_record() {
  while (has_bytes()) {
    std::size_t consumed = 0;
    const bool line_ended = append_line(block_ + position_, fill_ - position_, consumed);
    position_ += consumed;
    if (unheld_ != Unheld::no) return not_held();
    if (line_ended) {
      ++line_;
      return 0;
    }
  }
  if (read_error_ != 0) return read_error_;
  ended_ = true;
  ++line_;
  if (map_.line_bytes != 0) {  // a last line without its line feed
    unended_line_ = line_;
    for (std::size_t i = 0; i < record_.length; ++i) {
      if (record_.data[i] != ' ') unended_has_text_ = true;
    }
  }
  record_.length = 0;
  return textio::error_read_past_end;
}

std::int32_t LineRecords::next_console_record() {
  // The line as the console's hook keeps it; the CR LF the hook adds after
  // it only ends the record, so the record is made of the kept bytes.
  char line[console_line_bytes];
  std::size_t kept = 0;
  bool any = false;
  bool line_ended = false;
  while (!line_ended && has_bytes()) {
    const textio::ConsoleLineCut cut = textio::keep_console_line(
        block_ + position_, fill_ - position_, line, kept, console_line_bytes);
    position_ += cut.consumed;
    kept = cut.kept;
    any = true;
    line_ended = cut.line_ended;
  }
  std::size_t consumed = 0;
  append_line(line, kept, consumed);
  if (unheld_ != Unheld::no) return not_held();
  if (!line_ended) {
    if (read_error_ != 0) return read_error_;
    if (!any) {
      ended_ = true;
      ++line_;
      return textio::error_read_past_end;
    }
  }
  ++line_;  // the console's last line needs no line end
  return 0;
}

std::int32_t LineRecords::supply(void* self, textio::RecordBuffer&) {
  return static_cast<LineRecords*>(self)->next();
}

Place LineRecords::place(std::size_t position) const {
  if (ended_) return {line_, 1};
  if (map_.runs.empty()) return {line_, static_cast<std::int64_t>(position) + 1};
  if (position < record_.length) {
    return {line_, static_cast<std::int64_t>(map_.byte_of(position)) + 1};
  }
  return {line_, static_cast<std::int64_t>(map_.line_bytes) + 1};
}

}  // namespace tools
