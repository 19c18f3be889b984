#pragma once
// Output files written whole or not at all. The bytes go to a new file
// beside the target, which is renamed over it once every byte is on disk:
// a failure or an interrupt leaves the target as it was (or absent, when
// there was none), never half-written or emptied, and takes its temporary
// file away.
//
//   - "-" is standard output: written, flushed, a failure reported.
//   - A target that exists and is not a regular file nor a folder (a
//     device such as /dev/null or /dev/full, a pipe, a terminal) cannot be
//     replaced: it is opened and written directly, and /dev/full reports
//     "No space left on device".
//   - A folder is not written: "Is a directory".
//   - A symbolic link is followed: the file it points to is replaced, the
//     link stays (a link that points nowhere is replaced by the file). A
//     hard link is not: the other names keep the old bytes.
//   - A file that existed keeps its permission bits (where the file system
//     keeps them); a new one gets 0666 less the umask, as any new file.
//     The owner and group become the writer's.
//   - SIGINT, SIGTERM, SIGHUP and SIGQUIT are held back while a file is
//     written: one that comes abandons the file, which is then removed, and
//     takes effect once the target is as it was. SIGKILL, and a signal
//     taken by another thread, cannot be held back: they leave the target
//     as it was too, but may leave the temporary file, named
//     ".NAME.XXXXXX" beside it.
//
// A file that exists but may not be written (its permissions say so) is
// left alone with "Permission denied", as writing it in place would be. The
// folder must let a new file be made in it: a writable file in a folder that
// is not writable is reported, not overwritten in place.

#include <array>
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tools {

enum class OutputFailure {
  none,
  system,       // a call failed: error_number says why
  usage,        // the name or an option cannot give this output
  unavailable,  // this build cannot make this kind of output
  render,       // the picture could not be drawn
};

// What became of an output: failure none, or why not, with a message that
// names the file ("plot.png: error: cannot write: No space left on
// device"), for standard error as it is.
struct [[nodiscard]] OutputStatus {
  OutputFailure failure = OutputFailure::none;
  int error_number = 0;  // the errno of a system failure, else 0
  std::string message;   // empty when written
  [[nodiscard]] bool ok() const { return failure == OutputFailure::none; }
};

// Where a producer puts the bytes of an output as it makes them; they move
// on in blocks of 8192. After a failed write (or an interrupt) the rest is
// dropped: the output has failed, and the producer may stop early.
class OutputSink {
 public:
  void write(std::string_view bytes);
  [[nodiscard]] bool failed() const { return error_ != 0; }

 private:
  friend class OutputWriter;
  // `watched`: the signals whose arrival abandons the output; none if null.
  OutputSink(int fd, const sigset_t* watched);
  void flush();

  int fd_;
  const sigset_t* watched_;
  int error_ = 0;
  bool interrupted_ = false;
  std::size_t used_ = 0;
  std::array<char, 8192> block_{};
};

// Whether `path` names a device or a pipe, which write_output writes in
// place: it exists and is neither a regular file nor a folder.
[[nodiscard]] bool names_a_device(const std::string& path);

// Writes `bytes` to the file `path` ("-": standard output).
[[nodiscard]] OutputStatus write_output(const std::string& path, std::string_view bytes);

// Writes what `produce` puts into its sink. An exception from `produce`
// leaves the target as it was and goes on to the caller.
[[nodiscard]] OutputStatus write_output(const std::string& path,
                                        const std::function<void(OutputSink&)>& produce);

}  // namespace tools
