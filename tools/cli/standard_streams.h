#pragma once
// The command's standard streams. Standard output is checked to its end: a
// failure to write it or to close it (a full device, a closed descriptor, a
// pipe nobody reads, a file-size limit) is kept with the system's reason, so
// that the command reports it once its work is done. A standard stream that
// is closed when the command starts stays closed in effect: its descriptor is
// taken by /dev/null opened the other way, so that no file the verbs open
// takes its place, and a write there fails with "Bad file descriptor".
//
// Standard error carries the command's messages, each through tell().

#include <string_view>

namespace tools {

// Holds the closed standard descriptors, ignores SIGPIPE and SIGXFSZ (a
// write to a pipe nobody reads, or past a file-size limit, then fails with
// its reason instead of ending the process) and watches std::cout for
// failures. Once, before anything is written.
void watch_standard_streams();

// Flushes and closes standard output: 0 when every byte written to std::cout
// went out, or the errno of its first failure. Nothing may be written to
// standard output after it.
[[nodiscard]] int close_standard_output();

// "biplot-tools VERB: MESSAGE" on standard error ("biplot-tools: MESSAGE"
// when `verb` is empty), each line of the message as shown_text shows it
// (tools/text/shown_text.h): whatever of an input it quotes cannot reach the
// terminal as control characters.
void tell(std::string_view verb, std::string_view message);

}  // namespace tools
