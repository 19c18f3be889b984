#pragma once
// How the companion speaks of its inputs: a place in a file, the message
// that names it, and the error it raises for an input it cannot use.
//
// Every message about a place has the form "FILE:LINE:COLUMN: SEVERITY:
// TEXT", or "FILE: SEVERITY: TEXT" where no line fits; located() writes it,
// and nothing else does. A message is one line: whatever of an input it
// quotes, the file name included, is shown as shown_text shows it
// (tools/text/shown_text.h), its control characters written out.

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

namespace tools {

// A line and a column, from 1; the column counts the bytes of the line as it
// stands in the input (a tab is one column). Line 0: the file as a whole.
struct Place {
  std::int64_t line = 0;
  std::int64_t column = 0;
};

// "FILE:LINE:COLUMN: SEVERITY: TEXT", or "FILE: SEVERITY: TEXT" where the
// place has no line.
[[nodiscard]] std::string located(const std::string& file, Place place, const char* severity,
                                  const std::string& text);

// An input a verb cannot use. what() is the whole message, in the form
// located() gives it with the severity "error" (or, for an argument that
// names no file, the text alone). A verb prints it on standard error and
// exits with status 2.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The InputError "FILE:LINE:COLUMN: error: TEXT" (no place: "FILE: error: TEXT").
[[nodiscard]] InputError input_error(const std::string& file, const std::string& text,
                                     Place place = {});

// The InputError "FILE:LINE:COLUMN: error: not enough memory DOING: 10004
// Buffer allocation failed": the program's message for a failed allocation,
// with what was being done ("to read the names file").
[[nodiscard]] InputError memory_error(const std::string& file, const std::string& doing,
                                      Place place = {});

// work(), a std::bad_alloc from it turned into memory_error(file, doing):
// how a step that reads or computes says what it was doing when memory ran
// out. Every other exception goes on as it is.
template <class Work>
decltype(auto) within_memory(const std::string& file, const std::string& doing, Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw memory_error(file, doing);
  }
}

// How the program's stop is named: "10013 Attempt to read past end of file",
// or "the system error Permission denied".
[[nodiscard]] std::string program_error(std::int32_t code);

// The name an input file goes by in messages: "<stdin>" for "-".
[[nodiscard]] std::string input_label(const std::string& path);

}  // namespace tools
