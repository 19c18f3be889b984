#pragma once
// The loader of every verb but check: the run read as the program reads it,
// to where the program stops, and computed with the program's own code.

#include <string>

#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"
#include "tools/run/run_files.h"

namespace tools {

struct LoadResult {
  LoadedRun run;
  // Empty, or the first thing the program does wrong with a run it still
  // completes (data it leaves unread, NaN or infinite values or results), as
  // one line: "FILE:LINE:COLUMN: warning: TEXT (biplot-tools check ANSWERS
  // tells more)". The verb shows it on standard error.
  std::string warning;
};

// Throws InputError where the program would stop with an error (the message
// names the place and the program's error number and text, and suggests
// `biplot-tools check`), where it reads nothing, and where an input cannot
// be read.
[[nodiscard]] LoadResult load_run(const RunFiles& files);

}  // namespace tools
