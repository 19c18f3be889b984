#pragma once
// How a verb runs: the run loaded with its warning shown, an output file
// written, and an input it cannot use turned into its message and status 2.

#include <functional>
#include <string>

#include "tools/check/load_run.h"
#include "tools/run/run_files.h"

namespace tools {

// load_run of `files`, its warning (when there is one) on standard error.
[[nodiscard]] LoadedRun load_for_verb(const RunFiles& files);

// Writes `bytes` to `path` ("-": standard output), whole or not at all
// (tools::write_output); throws InputError, its message naming the file,
// when it cannot.
void write_output_file(const std::string& path, const std::string& bytes);

// Runs a verb's work and returns its exit status; an input it cannot use
// ends it with "biplot-tools VERB: " and the message on standard error, after
// what it printed so far, and status 2.
[[nodiscard]] int run_guarded(const char* verb, const std::function<int()>& work);

}  // namespace tools
