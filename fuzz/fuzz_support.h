#pragma once
// What the fuzz targets share: a working directory of their own and the
// check of a run-time error report.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/in_process.h"

namespace fuzzsupport {

// Stops the fuzzer with a message: a broken invariant is a crash.
[[noreturn]] inline void broken(const char* what) {
  write(2, what, std::char_traits<char>::length(what));
  write(2, "\n", 1);
  std::abort();
}

inline void check(bool condition, const char* what) {
  if (!condition) broken(what);
}

// One temporary working directory for the whole fuzzing process; the
// targets write and read their files through it.
inline testsupport::TempDir& work_dir() {
  static testsupport::TempDir* dir = new testsupport::TempDir();
  return *dir;
}

// One answer line for `value`, in one of several forms the reader accepts.
inline std::string answer_line(int value, std::uint8_t form) {
  const std::string digits = std::to_string(value);
  switch (form % 8) {
    case 0: return digits + "\n";
    case 1: return "   " + digits + "   \n";
    case 2: return "\n" + digits + "\n";
    case 3: return "1*" + digits + "\n";
    case 4: return digits + ",77\n";
    case 5: return digits + " 99 junk\n";
    case 6: return "\t" + digits + "\r\n";
    default: return (value >= 0 ? "+" : "") + digits + "/\n";
  }
}

// A report is three lines, each beginning "? ", the second naming `message`
// when it is given.
inline void check_report(const std::string& err) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < err.size();) {
    check(err.compare(at, 2, "? ") == 0, "a report line does not begin with '? '");
    const std::size_t end = err.find('\n', at);
    check(end != std::string::npos, "a report line without a line feed");
    at = end + 1;
    ++lines;
  }
  check(lines == 3, "a report is not three lines");
}

}  // namespace fuzzsupport
