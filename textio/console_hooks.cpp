#include "textio/console_hooks.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/line_to_record.h"

namespace textio {

namespace {

int descriptor_of(Stream stream) { return stream == Stream::standard_error ? 2 : 1; }

// Writes every byte, resuming after short writes and interruptions; errno is
// left as the failing write set it.
std::int32_t write_all(const char* text, std::size_t length, Stream stream) {
  const int fd = descriptor_of(stream);
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (n == 0) {
      errno = EIO;
      return 0;
    }
    text += n;
    length -= static_cast<std::size_t>(n);
  }
  return 1;
}

// Before registration: one plain read of standard input.
std::int32_t default_read_line(char* buffer, std::int32_t capacity) {
  for (;;) {
    const ssize_t n = ::read(0, buffer, static_cast<std::size_t>(capacity));
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<std::int32_t>(n) : 0;
  }
}

void no_wait(std::int32_t) {}
void no_events() {}

// Standard input, taken in blocks and handed out a line at a time.
struct LineSource {
  char block[8192];
  std::size_t fill = 0;
  std::size_t position = 0;
  bool ended = false;

  // True when unread bytes wait in the block, reading the next block when
  // none do; false at the end of the input (a read error ends it too).
  bool has_bytes() {
    if (position < fill) return true;
    if (ended) return false;
    ssize_t n;
    do {
      n = ::read(0, block, sizeof block);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      ended = true;
      return false;
    }
    fill = static_cast<std::size_t>(n);
    position = 0;
    return true;
  }
};

LineSource standard_input;

// One line of standard input: the bytes up to a LF (dropped), at most
// capacity - 2 of them kept, then CR LF. A last line without LF still counts;
// 0 when the input has ended before any byte of a new line.
std::int32_t standard_read_line(char* buffer, std::int32_t capacity) {
  const std::size_t room = capacity > 2 ? static_cast<std::size_t>(capacity) - 2 : 0;
  std::size_t placed = 0;
  bool any = false;
  while (standard_input.has_bytes()) {
    const ConsoleLineCut cut =
        keep_console_line(standard_input.block + standard_input.position,
                          standard_input.fill - standard_input.position, buffer, placed, room);
    standard_input.position += cut.consumed;
    placed = cut.kept;
    any = true;
    if (cut.line_ended) break;
  }
  if (!any) return 0;
  buffer[placed++] = '\r';
  buffer[placed++] = '\n';
  return static_cast<std::int32_t>(placed);
}

ConsoleHooks registry{&default_read_line, &write_all, &no_wait, &no_events};

}  // namespace

void register_console_hooks(const ConsoleHooks& hooks) { registry = hooks; }

const ConsoleHooks& console_hooks() { return registry; }

ConsoleHooks standard_stream_hooks() {
  return {&standard_read_line, &write_all, &no_wait, &no_events};
}

}  // namespace textio
