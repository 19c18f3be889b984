#pragma once
// Whole runs of the built program: a fresh working directory holding the
// given files, the given standard input and environment, and everything the
// run left behind.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct RunSetup {
  std::map<std::string, std::string> files;  // name -> bytes, put in the working directory
  std::string input;                         // standard input, as bytes
  std::optional<std::string> tab_size;       // TABSIZE; unset when empty optional
  std::vector<std::string> extra_environment;  // more NAME=VALUE entries
  std::optional<std::string> stdout_path;    // send standard output here instead
  std::vector<std::string> setup_commands;   // shell commands run in the directory first
  std::string program;                       // defaults to the built program
  std::vector<std::string> arguments;        // given to the program after its name
  std::vector<std::string> command_prefix;   // run as prefix..., program (first: absolute path)
  std::optional<std::string> working_dir;    // an existing directory to run in; kept afterwards
  bool stdout_closed_pipe = false;           // standard output a pipe nobody reads
  std::vector<int> closed_streams;           // standard streams (0, 1, 2) closed at the start
  std::optional<unsigned long long> file_size_limit;  // bytes a file may reach (RLIMIT_FSIZE)
  std::optional<unsigned long long> address_space_limit;  // bytes of memory (RLIMIT_AS)
  // Shell commands started in the directory just before the program, each in
  // a process group of its own, and waited for after it (a FIFO's reader or
  // writer, for instance).
  std::vector<std::string> background_commands;
  // When above 0: the program and the background commands are killed once
  // this many seconds have passed, and the result says so, so that a hang
  // fails the test instead of stalling it.
  double timeout_seconds = 0;
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // 0..255, or -1 when the program did not exit normally
  std::map<std::string, std::string> files;  // every regular file afterwards
  bool timed_out = false;                     // killed at the timeout
};

RunResult run_program(const RunSetup& setup);

// A setup of these files and this standard input, the rest as by default.
inline RunSetup setup_with(std::map<std::string, std::string> files, std::string input) {
  RunSetup setup;
  setup.files = std::move(files);
  setup.input = std::move(input);
  return setup;
}

// The built program's path.
std::string program_path();
// The source tree (for example files).
std::string source_dir();

// Reads a whole file; empty when it cannot be read.
std::string read_whole_file(const std::string& path);

}  // namespace testsupport
