/*
 * Keeps a verb's results on standard output and its warnings, progress and errors on standard
 * error. Failures travel as exceptions, such as the InputError of write_verb_output, up to
 * run_guarded, which turns them into a message and status 2; exceptions other than InputError and
 * std::bad_alloc pass through it.
 */
#include "tools/cli/verb_run.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <new>

#include "textio/run_time_errors.h"
#include "tools/cli/standard_streams.h"
#include "tools/output/output_file.h"
#include "tools/run/diagnostics.h"

namespace tools {

LoadedRun load_for_verb(const RunFiles& files) {
  LoadResult loaded = load_run(files);
  if (!loaded.warning.empty()) tell("", loaded.warning);
  // A member of a local is not moved implicitly, so without std::move this would ask for a copy.
  return std::move(loaded.run);
}

void write_verb_output(const std::string& path, std::string_view bytes) {
  std::cout.flush();  // what the verb printed comes first
  const OutputStatus status = write_output(path, bytes);
  if (!status.ok()) throw InputError(status.message);
}

std::function<void(std::int64_t, std::int64_t)> progress_line(const std::string& verb, const std::string& noun) {
  if (isatty(STDERR_FILENO) != 1) return {};
  // Copies of the returned function share this flag.
  auto shown = std::make_shared<bool>(false);
  return [verb, noun, shown](std::int64_t done, std::int64_t total) {
    // Returning here also keeps 0 of 0 from the division below.
    if (done >= total) {
      if (*shown) std::cerr << "\r\033[K" << std::flush;
      *shown = false;
      return;
    }
    *shown = true;
    std::cerr << "\rbiplot-tools " << verb << ": " << done << " of " << total << " " << noun << " ("
              << done * 100 / total << "%)" << std::flush;
  };
}

int run_guarded(const char* verb, const std::function<int()>& work) {
  try {
    return work();
  } catch (const InputError& e) {
    std::cout.flush();
    tell(verb, e.what());
    return 2;
  } catch (const std::bad_alloc&) {
    // Where the work did not say what it was doing (within_memory).
    std::cout.flush();
    tell(verb, "not enough memory: " + program_error(textio::error_buffer_allocation));
    return 2;
  }
}

}  // namespace tools
