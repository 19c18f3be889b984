// Output files written whole or not at all: new files, replaced files and
// their permissions, links, devices, standard output, and every way a write
// can fail or be interrupted leaving the target as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/in_process.h"
#include "support/output_checks.h"
#include "tools/output/output_file.h"

namespace {

using testsupport::entries;
using testsupport::TempDir;
using tools::OutputFailure;
using tools::OutputSink;
using tools::OutputStatus;

mode_t mode_of(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
  return s.st_mode & 07777;
}

// A producer that writes `total` bytes of 'x' in pieces of `piece`, and
// calls `midway` once half of them are out.
std::function<void(OutputSink&)> bytes_of_x(std::size_t total, std::size_t piece,
                                            const std::function<void()>& midway = {}) {
  return [=](OutputSink& sink) {
    const std::string chunk(piece, 'x');
    bool called = false;
    for (std::size_t done = 0; done < total; done += piece) {
      if (!called && midway && done >= total / 2) {
        midway();
        called = true;
      }
      sink.write(std::string_view(chunk).substr(0, std::min(piece, total - done)));
    }
  };
}

// Runs `body` in a child process and gives its wait status; the body's
// return value is the child's exit status.
int in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The file holds `expected`; a failure shows how much it holds instead,
// not megabytes of it.
void expect_holds(const TempDir& dir, const std::string& name, const std::string& expected) {
  const std::string bytes = dir.read_file(name);
  EXPECT_TRUE(bytes == expected) << name << " holds " << bytes.size() << " bytes: "
                                 << bytes.substr(0, 40);
}

void expect_failed(const OutputStatus& status, int error, const std::string& message) {
  EXPECT_EQ(status.failure, OutputFailure::system) << status.message;
  EXPECT_EQ(status.error_number, error) << status.message;
  EXPECT_EQ(status.message, message);
}

TEST(WriteOutput, ANewFileGetsTheUsualPermissions) {
  TempDir dir;
  for (const auto& [mask, mode] : {std::pair{022, 0644}, std::pair{027, 0640}, std::pair{0, 0666}}) {
    const mode_t previous = ::umask(static_cast<mode_t>(mask));
    const std::string name = "new" + std::to_string(mask) + ".svg";
    const OutputStatus status = tools::write_output(name, "<svg/>\n");
    ::umask(previous);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(status.message, "");
    EXPECT_EQ(dir.read_file(name), "<svg/>\n");
    EXPECT_EQ(mode_of(name), static_cast<mode_t>(mode)) << name;
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"new0.svg", "new18.svg", "new23.svg"}));
}

TEST(WriteOutput, AReplacedFileKeepsItsPermissionsAndNothingIsLeftBeside) {
  TempDir dir;
  std::filesystem::create_directory("pictures");
  dir.write_file("pictures/plot.svg", "old picture");
  ::chmod("pictures/plot.svg", 0640);
  ASSERT_TRUE(tools::write_output("pictures/plot.svg", "new").ok());
  EXPECT_EQ(dir.read_file("pictures/plot.svg"), "new");
  EXPECT_EQ(mode_of("pictures/plot.svg"), 0640u);
  EXPECT_EQ(entries("pictures"), std::vector<std::string>{"plot.svg"});
  // By an absolute name too.
  ASSERT_TRUE(tools::write_output(dir.path() + "/pictures/plot.svg", "newer").ok());
  EXPECT_EQ(dir.read_file("pictures/plot.svg"), "newer");
}

TEST(WriteOutput, BytesArriveWholeWhateverThePiecesTheyComeIn) {
  TempDir dir;
  for (const std::size_t piece : {1, 8191, 8192, 8193, 100000}) {
    const std::size_t total = 3 * 8192 + 17;
    const OutputStatus status = tools::write_output("big.tsv", bytes_of_x(total, piece));
    ASSERT_TRUE(status.ok()) << status.message;
    expect_holds(dir, "big.tsv", std::string(total, 'x'));
  }
  ASSERT_TRUE(tools::write_output("empty.tsv", "").ok());
  EXPECT_TRUE(dir.exists("empty.tsv"));
  EXPECT_EQ(dir.read_file("empty.tsv"), "");
}

TEST(WriteOutput, ASymbolicLinkIsFollowedAndStays) {
  TempDir dir;
  std::filesystem::create_directory("real");
  dir.write_file("real/plot.svg", "old");
  std::filesystem::create_symlink("real/plot.svg", "plot.svg");
  ASSERT_TRUE(tools::write_output("plot.svg", "new").ok());
  EXPECT_TRUE(std::filesystem::is_symlink("plot.svg"));
  EXPECT_EQ(dir.read_file("real/plot.svg"), "new");
  EXPECT_EQ(entries("real"), std::vector<std::string>{"plot.svg"});
  // A link that points nowhere gives way to the file.
  std::filesystem::create_symlink("real/gone.svg", "dangling.svg");
  ASSERT_TRUE(tools::write_output("dangling.svg", "made").ok());
  EXPECT_FALSE(std::filesystem::is_symlink("dangling.svg"));
  EXPECT_EQ(dir.read_file("dangling.svg"), "made");
  EXPECT_EQ(entries("real"), std::vector<std::string>{"plot.svg"});
}

TEST(WriteOutput, WhatCannotBeWrittenIsReportedAndLeftAsItWas) {
  TempDir dir;
  std::filesystem::create_directory("pics");
  dir.write_file("pics/kept.svg", "kept");
  dir.write_file("notes.txt", "notes");
  struct Case {
    std::string path;
    int error;
    std::string message;
  };
  const Case cases[] = {
      {"pics", EISDIR, "pics: error: cannot write: Is a directory"},
      {"pics/", EISDIR, "pics/: error: cannot write: Is a directory"},
      {"new/", EISDIR, "new/: error: cannot write: Is a directory"},
      {"missing/plot.svg", ENOENT,
       "missing/plot.svg: error: cannot create a file beside it: No such file or directory"},
      {"notes.txt/plot.svg", ENOTDIR, "notes.txt/plot.svg: error: cannot write: Not a directory"},
      {"/dev/full", ENOSPC, "/dev/full: error: cannot write: No space left on device"},
  };
  const std::vector<std::string> before = entries(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    expect_failed(tools::write_output(c.path, "new bytes"), c.error, c.message);
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(entries("pics"), std::vector<std::string>{"kept.svg"});
    EXPECT_EQ(dir.read_file("notes.txt"), "notes");
  }
  const OutputStatus unnamed = tools::write_output("", "bytes");
  EXPECT_EQ(unnamed.failure, OutputFailure::usage);
  EXPECT_EQ(unnamed.message, "\"\": error: an output file needs a name");
}

TEST(WriteOutput, DevicesAndPipesAreWrittenNotReplaced) {
  TempDir dir;
  ASSERT_TRUE(tools::write_output("/dev/null", "gone").ok());
  struct stat s {};
  ASSERT_EQ(::stat("/dev/null", &s), 0);
  EXPECT_TRUE(S_ISCHR(s.st_mode));

  ASSERT_EQ(::mkfifo("pipe.svg", 0600), 0);
  const int reader = ::open("pipe.svg", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(tools::write_output("pipe.svg", "through the pipe").ok());
  char received[64] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 16);
  EXPECT_EQ(std::string(received), "through the pipe");
  ::close(reader);
  ASSERT_EQ(::stat("pipe.svg", &s), 0);
  EXPECT_TRUE(S_ISFIFO(s.st_mode));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pipe.svg"});

  dir.write_file("plot.svg", "");
  for (const auto& [path, device] : {std::pair{"/dev/null", true}, std::pair{"pipe.svg", true},
                                     std::pair{"plot.svg", false}, std::pair{".", false},
                                     std::pair{"missing.svg", false}}) {
    EXPECT_EQ(tools::names_a_device(path), device) << path;
  }
}

TEST(WriteOutput, StandardOutputIsWrittenAndFlushedAndItsFailureReported) {
  TempDir dir;
  struct Case {
    const char* target;
    int exit_status;
  };
  // The child's standard output is the target; it exits with the status's
  // errno.
  for (const Case& c : {Case{"stdout.svg", 0}, Case{"/dev/full", ENOSPC}}) {
    const int status = in_child([&] {
      const int fd = ::open(c.target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDOUT_FILENO);
      std::printf("before ");  // what stdio holds goes first
      const OutputStatus written = tools::write_output("-", "the picture");
      if (written.error_number != 0 &&
          written.message != "<stdout>: error: cannot write: No space left on device") {
        return 100;
      }
      return written.error_number;
    });
    ASSERT_TRUE(WIFEXITED(status)) << c.target;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_status) << c.target;
  }
  EXPECT_EQ(dir.read_file("stdout.svg"), "before the picture");
}

TEST(WriteOutput, AProducerThatThrowsLeavesTheFileAsItWas) {
  TempDir dir;
  dir.write_file("plot.svg", "old");
  EXPECT_THROW(
      (void)tools::write_output("plot.svg",
                                [](OutputSink& sink) {
                                  sink.write(std::string(20000, 'x'));
                                  throw std::runtime_error("no memory for the rest");
                                }),
      std::runtime_error);
  expect_holds(dir, "plot.svg", "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plot.svg"});
  // And the signals held back during the write are let through again.
  sigset_t now;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_EQ(sigismember(&now, SIGINT), 0);
  EXPECT_EQ(sigismember(&now, SIGTERM), 0);
}

volatile std::sig_atomic_t interrupts = 0;
void count_interrupt(int) { interrupts = interrupts + 1; }

TEST(WriteOutput, AnInterruptAbandonsTheFileAndReachesItsHandlerAfterwards) {
  TempDir dir;
  dir.write_file("plot.svg", "old");
  struct sigaction counting {}, previous {};
  counting.sa_handler = count_interrupt;
  ::sigaction(SIGINT, &counting, &previous);
  interrupts = 0;
  const OutputStatus status = tools::write_output(
      "plot.svg", bytes_of_x(200000, 1000, [] {
        ::raise(SIGINT);
        EXPECT_EQ(interrupts, 0);  // held back while the file is written
      }));
  const int seen = interrupts;
  ::sigaction(SIGINT, &previous, nullptr);
  expect_failed(status, EINTR, "plot.svg: error: interrupted; the file is left as it was");
  EXPECT_EQ(seen, 1);
  expect_holds(dir, "plot.svg", "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plot.svg"});
}

TEST(WriteOutput, ASignalTheCallerHoldsBackIsNotAnInterrupt) {
  TempDir dir;
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
  ::raise(SIGINT);  // pending, and the caller's business
  const OutputStatus status = tools::write_output("plot.svg", "new");
  const timespec no_wait{0, 0};
  EXPECT_EQ(::sigtimedwait(&interrupt, nullptr, &no_wait), SIGINT);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(dir.read_file("plot.svg"), "new");
}

// A child writing a large file is stopped midway: by SIGTERM, which takes
// effect once the file is as it was; by SIGKILL, which nothing can hold
// back; by the limit on file sizes, as a signal (SIGXFSZ) or, ignored, as a
// failed write (EFBIG) like a full disk.
TEST(WriteOutput, AWriteStoppedMidwayLeavesTheOldFile) {
  TempDir dir;
  struct Case {
    const char* name;
    int stop;                // the signal raised midway, or 0
    bool limit_size;         // a file-size limit of 64 KiB
    bool ignore_limit_signal;
    int killed_by;           // the signal that ends the child, or 0
    int exit_status;         // otherwise, the errno of the status
    bool clean;              // no temporary file is left
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, false, false, SIGTERM, 0, true},
      {"SIGKILL", SIGKILL, false, false, SIGKILL, 0, false},
      {"SIGXFSZ", 0, true, false, SIGXFSZ, 0, false},
      {"EFBIG", 0, true, true, 0, EFBIG, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write_file("plot.png", "old picture");
    const int status = in_child([&] {
      const rlimit no_core{0, 0};  // SIGXFSZ would leave one
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (c.limit_size) {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (c.ignore_limit_signal) ::signal(SIGXFSZ, SIG_IGN);
      }
      const OutputStatus written = tools::write_output(
          "plot.png", bytes_of_x(4 << 20, 4096, [&] {
            if (c.stop != 0) ::raise(c.stop);
          }));
      return written.error_number;
    });
    if (c.killed_by != 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.killed_by);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
    }
    expect_holds(dir, "plot.png", "old picture");
    std::vector<std::string> names = entries(dir.path());
    if (c.clean) {
      EXPECT_EQ(names, std::vector<std::string>{"plot.png"});
    } else {
      // What a kill leaves: the temporary file beside the target, by its
      // name, which the next write does not take.
      ASSERT_EQ(names.size(), 2u);
      EXPECT_EQ(names[0].substr(0, 10), ".plot.png.");
      EXPECT_EQ(names[0].size(), 16u);
      std::filesystem::remove(names[0]);
    }
  }
}

// Runs `body` as a user who may not write what root could: in a child that
// drops to the user nobody when the tests run as root. Empty when that
// cannot be done.
std::optional<int> without_privileges(const std::function<int()>& body) {
  const int status = in_child([&] {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      return 255;
    }
    return body();
  });
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return std::nullopt;
  return WEXITSTATUS(status);
}

TEST(WriteOutput, AFolderOrAFileThatMayNotBeWrittenIsLeftAlone) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  // A writable file in a folder that is not, and a read-only file in a
  // folder that is writable.
  std::filesystem::create_directory("locked");
  dir.write_file("locked/plot.svg", "old");
  ::chmod("locked/plot.svg", 0666);
  ::chmod("locked", 0555);
  std::filesystem::create_directory("open");
  dir.write_file("open/plot.svg", "old");
  ::chmod("open/plot.svg", 0444);
  ::chmod("open", 0777);
  struct Case {
    const char* path;
    const char* message;
  };
  for (const Case& c : {Case{"locked/plot.svg",
                             "locked/plot.svg: error: cannot create a file beside it: "
                             "Permission denied"},
                        Case{"open/plot.svg", "open/plot.svg: error: cannot write: Permission denied"}}) {
    SCOPED_TRACE(c.path);
    const std::optional<int> error = without_privileges([&] {
      const OutputStatus status = tools::write_output(c.path, "new");
      return status.message == c.message ? status.error_number : 254;
    });
    if (!error) GTEST_SKIP() << "cannot drop the privileges of root to test permissions";
    EXPECT_EQ(*error, EACCES);
    EXPECT_EQ(dir.read_file(c.path), "old");
  }
  EXPECT_EQ(entries("locked"), std::vector<std::string>{"plot.svg"});
  EXPECT_EQ(entries("open"), std::vector<std::string>{"plot.svg"});
  ::chmod("locked", 0755);  // so that the folder can be removed
}

}  // namespace
