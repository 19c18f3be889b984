#pragma once
// The four operations through which the text layer reaches the console.

#include <cstddef>
#include <cstdint>

namespace textio {

// The standard stream a console unit or a report is bound to.
enum class Stream { none, standard_input, standard_output, standard_error };

struct ConsoleHooks {
  // Waits for one completed line; places at most capacity - 2 of its bytes,
  // then CR LF, and returns the number of bytes placed. 0: no more input.
  std::int32_t (*read_line)(char* buffer, std::int32_t capacity);
  // Shows `length` bytes after everything sent before, on either stream.
  // Returns nonzero on success, 0 when the bytes could not all be written.
  std::int32_t (*write_text)(const char* text, std::size_t length, Stream stream);
  // Returns when the operator has closed the console (exit status given).
  void (*wait_for_close)(std::int32_t exit_status);
  // Lets the console handle pending operator actions; returns at once.
  void (*poll_events)();
};

// Replaces all four hooks at once. Until the first call the registry holds
// the default hooks (one read of standard input, plain writes, no waiting).
void register_console_hooks(const ConsoleHooks& hooks);
const ConsoleHooks& console_hooks();

// Hooks over the process's standard input, output and error streams: lines
// are taken from standard input without echo, text goes out with write(2)
// unbuffered, so the order across the two output streams holds; nothing waits.
ConsoleHooks standard_stream_hooks();

}  // namespace textio
