#include "tools/line_records.h"

#include <unistd.h>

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

int LineRecords::next_byte() {
  if (position_ == fill_) {
    if (input_done_) return -1;
    ssize_t n;
    do {
      n = ::read(fd_, block_, sizeof block_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      input_done_ = true;
      if (n < 0) read_error_ = errno != 0 ? errno : EIO;
      return -1;
    }
    fill_ = static_cast<std::size_t>(n);
    position_ = 0;
  }
  return static_cast<unsigned char>(block_[position_++]);
}

void LineRecords::append(char c) {
  if (record_.length == record_.capacity) {
    const std::size_t capacity = record_.capacity != 0 ? 2 * record_.capacity : 1024;
    void* grown = std::realloc(record_.data, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    record_.data = static_cast<char*>(grown);
    record_.capacity = capacity;
  }
  record_.data[record_.length++] = c;
}

std::int32_t LineRecords::next() {
  record_.length = 0;
  record_.position = 0;
  raw_.clear();
  plain_ = true;
  if (ended_) return textio::error_read_past_end;
  bool any = false;
  for (;;) {
    const int c = next_byte();
    if (c < 0) {
      if (read_error_ != 0) return read_error_;
      if (any && kind_ == Kind::console) {
        ++line_;  // the console's last line needs no line end
        return 0;
      }
      ended_ = true;
      ++line_;
      if (any) {
        unended_line_ = line_;
        for (std::size_t i = 0; i < record_.length; ++i) {
          if (record_.data[i] != ' ') unended_has_text_ = true;
        }
      }
      record_.length = 0;
      return textio::error_read_past_end;
    }
    any = true;
    if (c == '\n') {
      ++line_;
      return 0;
    }
    if (kind_ == Kind::console && raw_.size() == console_line_bytes) continue;
    raw_.push_back(static_cast<char>(c));
    if (c == '\r') {
      plain_ = false;  // dropped wherever it stands
    } else if (c == '\t') {
      plain_ = false;
      const auto tab = static_cast<std::size_t>(tab_size_);
      for (std::size_t blanks = tab - record_.length % tab; blanks != 0; --blanks) append(' ');
    } else {
      append(static_cast<char>(c));
    }
  }
}

std::int32_t LineRecords::supply(void* self, textio::RecordBuffer&) {
  return static_cast<LineRecords*>(self)->next();
}

Place LineRecords::place(std::size_t position) const {
  if (ended_) return {line_, 1};
  if (plain_) return {line_, static_cast<std::int64_t>(position) + 1};
  const auto tab = static_cast<std::size_t>(tab_size_);
  std::size_t expanded = 0;
  for (std::size_t i = 0; i < raw_.size(); ++i) {
    const char c = raw_[i];
    if (c == '\r') continue;
    const std::size_t width = c == '\t' ? tab - expanded % tab : 1;
    if (position < expanded + width) return {line_, static_cast<std::int64_t>(i) + 1};
    expanded += width;
  }
  return {line_, static_cast<std::int64_t>(raw_.size()) + 1};
}

}  // namespace tools
