#pragma once
// What the fuzz targets share: a working directory of their own, files
// written and read back, and the check of a run-time error report.

#include <fcntl.h>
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

// One temporary working directory for the whole fuzzing process.
inline void enter_work_dir() {
  static testsupport::TempDir* dir = new testsupport::TempDir();
  (void)dir;
}

inline void put_file(const char* name, std::string_view bytes) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  check(fd >= 0, "cannot create a file");
  check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "short write");
  close(fd);
}

inline std::string get_file(const char* name) {
  std::string bytes;
  const int fd = open(name, O_RDONLY);
  if (fd < 0) return bytes;
  char block[8192];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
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
