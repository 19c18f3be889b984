#pragma once
// In-process test support: a console held in memory and a process ending
// that throws instead of ending the test program.

#include <cstdint>
#include <string>

#include "textio/console_hooks.h"

namespace testsupport {

// Thrown where the program would end the process.
struct RunEnded {
  std::int32_t status;
};

// While alive: console hooks over in-memory text and the throwing ending.
// Its destructor closes every unit, so each test starts from an empty table.
class FakeConsole {
 public:
  FakeConsole();
  ~FakeConsole();
  FakeConsole(const FakeConsole&) = delete;
  FakeConsole& operator=(const FakeConsole&) = delete;

  // Bytes the console input delivers, line by line (LF ends a line).
  void set_input(std::string bytes);
  // Makes every write_text call on `stream` fail from now on, with errno set
  // to `error` (0: errno is left as it is).
  void fail_writes(textio::Stream stream, int error) {
    failing_stream_ = stream;
    failing_error_ = error;
  }

  std::string out;  // what reached standard output
  std::string err;  // what reached standard error
  int write_calls = 0;

 private:
  friend struct FakeConsoleHooks;
  std::string input_;
  std::size_t input_position_ = 0;
  textio::Stream failing_stream_ = textio::Stream::none;
  int failing_error_ = 0;
};

// A fresh empty directory, removed with its contents at destruction; the
// process works in it while the object lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  void write_file(const std::string& name, const std::string& bytes) const;
  std::string read_file(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_cwd_;
};

}  // namespace testsupport
