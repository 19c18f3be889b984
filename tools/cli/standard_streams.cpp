#include "tools/cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "tools/text/shown_text.h"

namespace tools {

namespace {

// std::cout's bytes into the C library's stdout, as the C++ streams put
// them there by default (so that what stdio holds is all there is to flush
// before a picture goes to descriptor 1 directly), with the errno of the
// first failed write kept: stdio keeps only that one happened.
class WatchedOutput : public std::streambuf {
 public:
  [[nodiscard]] int error() const { return error_; }

  // Flushes stdio and closes descriptor 1, keeping a failure of either.
  // The FILE stays open, with nothing left in it to flush at the exit.
  void close() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) keep_error();
    errno = 0;
    if (::close(STDOUT_FILENO) != 0) keep_error();
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (error_ != 0) return 0;
    errno = 0;
    const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(count), stdout);
    if (written != static_cast<std::size_t>(count) || std::ferror(stdout) != 0) {
      keep_error();
      return 0;
    }
    return count;
  }

  int sync() override {
    if (error_ != 0) return -1;
    errno = 0;
    if (std::fflush(stdout) != 0) {
      keep_error();
      return -1;
    }
    return 0;
  }

 private:
  void keep_error() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }

  int error_ = 0;
};

// Never destroyed: std::cout may still be flushed at the exit.
WatchedOutput& watched_output() {
  static WatchedOutput* const output = new WatchedOutput();
  return *output;
}
std::streambuf* cout_buffer = nullptr;  // std::cout's own, given back at the close

// Descriptor `fd`, when it is closed, taken by /dev/null opened so that the
// stream's use fails.
void hold_if_closed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
  if (held >= 0 && held != fd) {
    ::dup2(held, fd);
    ::close(held);
  }
}

}  // namespace

void watch_standard_streams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) hold_if_closed(fd);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  cout_buffer = std::cout.rdbuf(&watched_output());
}

int close_standard_output() {
  std::cout.flush();
  if (cout_buffer != nullptr) std::cout.rdbuf(cout_buffer);
  cout_buffer = nullptr;
  watched_output().close();
  return watched_output().error();
}

void tell(std::string_view verb, std::string_view message) {
  std::string text = "biplot-tools";
  if (!verb.empty()) text.append(" ").append(verb);
  text += ": ";
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  for (std::size_t at = 0;;) {
    const std::size_t end = std::min(message.find('\n', at), message.size());
    text += shown_text(message.substr(at, end - at));
    text += '\n';
    if (end == message.size()) break;
    at = end + 1;
  }
  std::cerr << text << std::flush;
}

}  // namespace tools
