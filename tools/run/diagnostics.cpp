/*
 * Builds the messages and the errors that carry them. memory_error takes its reason from
 * program_error and goes through input_error, which uses located; the errors are returned, and the
 * throw is left to the caller.
 */
#include "tools/run/diagnostics.h"

#include "textio/run_time_errors.h"
#include "tools/text/shown_text.h"

namespace tools {

std::string located(const std::string& file, Place place, const char* severity,
                    const std::string& text) {
  std::string message = shown_text(file);
  if (place.line > 0) {
    message.append(":").append(std::to_string(place.line));
    message.append(":").append(std::to_string(place.column));
  }
  return message.append(": ").append(severity).append(": ").append(shown_text(text));
}

InputError input_error(const std::string& file, const std::string& text, Place place) {
  return InputError(located(file, place, "error", text));
}

InputError memory_error(const std::string& file, const std::string& doing, Place place) {
  return input_error(file,
                     "not enough memory " + doing + ": " +
                         program_error(textio::error_buffer_allocation),
                     place);
}

std::string program_error(std::int32_t code) {
  char scratch[32];
  const std::string text(textio::error_message(code, scratch));
  // The range decides the form: a code inside it keeps its number in front, any other is named by
  // its text alone.
  if (code >= textio::first_runtime_code && code <= textio::last_runtime_code) {
    return std::to_string(code) + " " + text;
  }
  return "the system error " + text;
}

std::string input_label(const std::string& path) { return path == "-" ? "<stdin>" : path; }

}  // namespace tools
