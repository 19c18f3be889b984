#include "support/run_harness.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

std::string program_path() { return BIPLOT_COMPARE_PATH; }
std::string source_dir() { return BIPLOT_SOURCE_DIR; }

std::string read_whole_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

namespace {

void write_whole_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string make_temp_dir(const char* prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Starts `command` with the shell in `work`, as the leader of a process
// group of its own, so that the whole group can be killed.
pid_t start_background(const std::string& work, const std::string& command) {
  const std::string line = "cd '" + work + "' && " + command;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setpgid(0, 0);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

[[noreturn]] void throw_wait_failure(const char* call) {
  throw std::runtime_error(std::string(call) + " failed: " + std::strerror(errno));
}

// Kills, once the deadline has passed, every process it still watches: the
// program alone, a background command with its whole process group. A
// process is let go only after it has ended and before it is reaped, so that
// no other process that reuses its number is ever killed.
class Watchdog {
 public:
  explicit Watchdog(double seconds) {
    if (seconds <= 0) return;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    thread_ = std::thread([this, deadline] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (changed_.wait_until(lock, deadline, [this] { return finished_; })) return;
      fired_ = true;
      for (const pid_t target : watched_) kill(target, SIGKILL);
    });
  }
  ~Watchdog() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // `target` is a process number, or minus a process group's number.
  void watch(pid_t target) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fired_) kill(target, SIGKILL);
    watched_.push_back(target);
  }

  // Waits for `pid` to end and returns its wait status; `target` is what
  // watch was given for it. A wait that fails for another reason than a
  // signal ends the test instead of looping.
  int wait_for(pid_t pid, pid_t target) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
      if (errno != EINTR) throw_wait_failure("waitid");
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::erase(watched_, target);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) throw_wait_failure("waitpid");
    }
    return status;
  }

  bool fired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<pid_t> watched_;
  bool finished_ = false;
  bool fired_ = false;
  std::thread thread_;
};

}  // namespace

RunResult run_program(const RunSetup& setup) {
  const std::string work = setup.working_dir.value_or(make_temp_dir("biplot-run"));
  const std::string streams = make_temp_dir("biplot-streams");
  for (const auto& [name, bytes] : setup.files) write_whole_file(work + "/" + name, bytes);
  for (const std::string& command : setup.setup_commands) {
    const std::string line = "cd '" + work + "' && " + command;
    if (std::system(line.c_str()) != 0) throw std::runtime_error("setup failed: " + command);
  }
  const std::string in_path = streams + "/stdin";
  const std::string out_path = setup.stdout_path.value_or(streams + "/stdout");
  const std::string err_path = streams + "/stderr";
  write_whole_file(in_path, setup.input);

  std::vector<std::string> environment{"PATH=/usr/bin:/bin", "LC_ALL=C"};
  if (setup.tab_size) environment.push_back("TABSIZE=" + *setup.tab_size);
  for (const std::string& entry : setup.extra_environment) environment.push_back(entry);
  // Sanitizer settings pass through, so that sanitized builds report alike.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = setup.command_prefix;
  arguments.push_back(setup.program.empty() ? program_path() : setup.program);
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  Watchdog watchdog(setup.timeout_seconds);
  std::vector<pid_t> background;
  for (const std::string& command : setup.background_commands) {
    background.push_back(start_background(work, command));
    watchdog.watch(-background.back());
  }

  int pipe_ends[2] = {-1, -1};
  if (setup.stdout_closed_pipe) {
    // The reading end is closed before the program starts: every write to
    // standard output then fails with a broken pipe.
    if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    close(pipe_ends[0]);
  }

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = setup.stdout_closed_pipe ? pipe_ends[1]
                                            : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const int stream : setup.closed_streams) close(stream);
    if (setup.file_size_limit) {
      const rlimit limit{*setup.file_size_limit, *setup.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (setup.address_space_limit) {
      const rlimit limit{*setup.address_space_limit, *setup.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (setup.stdout_closed_pipe) close(pipe_ends[1]);
  watchdog.watch(pid);
  const int status = watchdog.wait_for(pid, pid);
  for (const pid_t leader : background) watchdog.wait_for(leader, -leader);

  RunResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.timed_out = watchdog.fired();
  if (!setup.stdout_path && !setup.stdout_closed_pipe) result.out = read_whole_file(out_path);
  result.err = read_whole_file(err_path);
  for (const auto& entry : fs::directory_iterator(work)) {
    if (entry.is_regular_file()) {
      result.files[entry.path().filename().string()] = read_whole_file(entry.path().string());
    }
  }
  std::error_code ignored;
  if (!setup.working_dir) fs::remove_all(work, ignored);
  fs::remove_all(streams, ignored);
  return result;
}

}  // namespace testsupport
