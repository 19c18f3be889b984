#include "support/in_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "textio/console_hooks.h"
#include "textio/program_entry.h"
#include "textio/units.h"

namespace testsupport {

namespace {
FakeConsole* current = nullptr;
[[noreturn]] void throw_run_ended(std::int32_t status) { throw RunEnded{status}; }
}  // namespace

struct FakeConsoleHooks {
  static std::int32_t read_line(char* buffer, std::int32_t capacity) {
    FakeConsole& c = *current;
    if (c.input_position_ >= c.input_.size()) return 0;
    std::size_t end = c.input_.find('\n', c.input_position_);
    const bool has_lf = end != std::string::npos;
    if (!has_lf) end = c.input_.size();
    std::size_t n = end - c.input_position_;
    const std::size_t room = static_cast<std::size_t>(capacity) - 2;
    if (n > room) n = room;
    std::memcpy(buffer, c.input_.data() + c.input_position_, n);
    buffer[n] = '\r';
    buffer[n + 1] = '\n';
    c.input_position_ = has_lf ? end + 1 : end;
    return static_cast<std::int32_t>(n + 2);
  }
  static std::int32_t write_text(const char* text, std::size_t length, textio::Stream stream) {
    FakeConsole& c = *current;
    ++c.write_calls;
    if (stream == c.failing_stream_) {
      if (c.failing_error_ != 0) errno = c.failing_error_;
      return 0;
    }
    (stream == textio::Stream::standard_error ? c.err : c.out).append(text, length);
    return 1;
  }
  static void wait_for_close(std::int32_t) {}
  static void poll_events() {}
};

FakeConsole::FakeConsole() {
  current = this;
  textio::register_console_hooks({&FakeConsoleHooks::read_line, &FakeConsoleHooks::write_text,
                                  &FakeConsoleHooks::wait_for_close,
                                  &FakeConsoleHooks::poll_events});
  textio::set_process_ending(&throw_run_ended);
}

FakeConsole::~FakeConsole() {
  textio::close_all_units();
  textio::statement_state() = textio::StatementState{};
  textio::set_process_ending(nullptr);
  textio::register_console_hooks(textio::standard_stream_hooks());
  current = nullptr;
}

void FakeConsole::set_input(std::string bytes) {
  input_ = std::move(bytes);
  input_position_ = 0;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "biplot-test-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  previous_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_cwd_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write_file(const std::string& name, const std::string& bytes) const {
  std::ofstream f(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read_file(const std::string& name) const {
  std::ifstream f(path_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ + "/" + name);
}

}  // namespace testsupport
