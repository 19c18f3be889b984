#include "tools/output/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "tools/random/random_stream.h"

namespace tools {

namespace {

constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

OutputStatus system_failure(const std::string& label, const char* what, int error) {
  return {OutputFailure::system, error,
          label + ": error: " + what + ": " + std::strerror(error)};
}

// While alive, the signals that end a run by default are held back on this
// thread; `watched` are those that were not held already, whose arrival
// abandons the output.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t wanted;
    sigemptyset(&wanted);
    for (const int s : held_signals) sigaddset(&wanted, s);
    pthread_sigmask(SIG_BLOCK, &wanted, &previous_);
    sigemptyset(&watched_);
    for (const int s : held_signals) {
      if (sigismember(&previous_, s) == 0) sigaddset(&watched_, s);
    }
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  [[nodiscard]] const sigset_t& watched() const { return watched_; }

 private:
  sigset_t previous_;
  sigset_t watched_;
};

bool arrived(const sigset_t& watched) {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int s : held_signals) {
    if (sigismember(&watched, s) == 1 && sigismember(&pending, s) == 1) return true;
  }
  return false;
}

// The new file beside the target, removed at the end unless kept.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty() && !kept) ::unlink(path.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::string path;
  int fd = -1;
  bool kept = false;
};

// Six letters or digits that no other writer is likely to pick.
std::string random_suffix(SplitMix64& random) {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int k = 0; k < 6; ++k) suffix += letters[random.below(62)];
  return suffix;
}

std::uint64_t fresh_state() {
  try {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    return static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull;
  }
}

// Makes the temporary file ".BASE.XXXXXX" in the target's folder, as a new
// file is made (0666 less the umask); 0 or the errno of the failure.
int create_beside(const std::string& target, TemporaryFile& temp) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // The name stays within the 255 bytes a file name may have.
  const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
  SplitMix64 random(fresh_state());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = folder + "." + base + "." + random_suffix(random);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      temp.path = name;
      temp.fd = fd;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

// The steps of an output, for write_output; the sink's own state stays
// private to it and to them.
class OutputWriter {
 public:
  // Standard output: what stdio holds goes first. The C++ streams, kept in
  // step with stdio as they are by default, hold nothing of their own.
  static OutputStatus to_standard_output(const std::function<void(OutputSink&)>& produce) {
    std::fflush(stdout);
    OutputSink sink(STDOUT_FILENO, nullptr);
    produce(sink);
    sink.flush();
    if (sink.failed()) return system_failure("<stdout>", "cannot write", sink.error_);
    return {};
  }

  // A device or a pipe, which cannot be replaced: written directly.
  static OutputStatus to_device(const std::string& label, const std::string& target,
                                const std::function<void(OutputSink&)>& produce) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return system_failure(label, "cannot write", errno);
    OutputSink sink(fd, nullptr);
    try {
      produce(sink);
    } catch (...) {
      ::close(fd);
      throw;
    }
    sink.flush();
    int error = sink.error_;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) return system_failure(label, "cannot write", error);
    return {};
  }

  // A regular file, new or replaced: written beside it, then renamed.
  static OutputStatus replacing(const std::string& label, const std::string& target,
                                const struct stat* existing,
                                const std::function<void(OutputSink&)>& produce) {
    const HeldSignals held;
    TemporaryFile temp;
    if (const int error = create_beside(target, temp); error != 0) {
      return system_failure(label, "cannot create a file beside it", error);
    }
    // The permission bits of the file replaced; a file system that keeps
    // none refuses, and the new file keeps what it was given.
    if (existing != nullptr) (void)::fchmod(temp.fd, existing->st_mode & 0777);

    OutputSink sink(temp.fd, &held.watched());
    produce(sink);
    sink.flush();
    bool interrupted = sink.interrupted_;
    int error = interrupted ? 0 : sink.error_;
    const char* what = "cannot write";
    // Every byte on disk before the name moves to it.
    if (!interrupted && error == 0 && ::fsync(temp.fd) != 0) error = errno;
    if (::close(temp.fd) != 0 && error == 0 && errno != EINTR) error = errno;
    temp.fd = -1;
    // The last moment a signal may still abandon the output.
    if (error == 0 && arrived(held.watched())) interrupted = true;
    if (interrupted) {
      return {OutputFailure::system, EINTR,
              label + ": error: interrupted; the file is left as it was"};
    }
    if (error == 0 && ::rename(temp.path.c_str(), target.c_str()) != 0) {
      error = errno;
      what = "cannot replace it";
    }
    if (error != 0) return system_failure(label, what, error);
    temp.kept = true;
    return {};
  }
};

OutputSink::OutputSink(int fd, const sigset_t* watched) : fd_(fd), watched_(watched) {}

void OutputSink::write(std::string_view bytes) {
  while (!bytes.empty() && error_ == 0) {
    const std::size_t n = std::min(bytes.size(), block_.size() - used_);
    std::memcpy(block_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ == block_.size()) flush();
  }
}

void OutputSink::flush() {
  std::size_t done = 0;
  while (done < used_ && error_ == 0) {
    const ssize_t n = ::write(fd_, block_.data() + done, used_ - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      error_ = EIO;
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
  used_ = 0;
  if (error_ == 0 && watched_ != nullptr && arrived(*watched_)) {
    error_ = EINTR;
    interrupted_ = true;
  }
}

bool names_a_device(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
         !S_ISDIR(status.st_mode);
}

OutputStatus write_output(const std::string& path, std::string_view bytes) {
  return write_output(path, [bytes](OutputSink& sink) { sink.write(bytes); });
}

OutputStatus write_output(const std::string& path,
                          const std::function<void(OutputSink&)>& produce) {
  if (path == "-") return OutputWriter::to_standard_output(produce);
  if (path.empty()) {
    return {OutputFailure::usage, 0, "\"\": error: an output file needs a name"};
  }
  // A symbolic link: the file it points to, where there is one.
  std::string target = path;
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (::stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return system_failure(path, "cannot write", EISDIR);
    if (!S_ISREG(status.st_mode)) return OutputWriter::to_device(path, target, produce);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return system_failure(path, "cannot write", errno);
    }
    return OutputWriter::replacing(path, target, &status, produce);
  }
  if (errno != ENOENT) return system_failure(path, "cannot write", errno);
  // A name ending in '/' names a folder, which this does not make.
  if (target.back() == '/') return system_failure(path, "cannot write", EISDIR);
  return OutputWriter::replacing(path, target, nullptr, produce);
}

}  // namespace tools
