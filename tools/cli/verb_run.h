#pragma once
// How a verb runs: the run loaded with its warning shown, an output file
// written, and an input it cannot use turned into its message and status 2.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/check/load_run.h"
#include "tools/run/run_files.h"

namespace tools {

// load_run of `files`, its warning (when there is one) on standard error.
[[nodiscard]] LoadedRun load_for_verb(const RunFiles& files);

// Writes `bytes` to `path` whole or not at all, through tools/output's
// write_output ("-": standard output); throws InputError with its message
// when it cannot.
void write_verb_output(const std::string& path, std::string_view bytes);

// The progress of long work, "biplot-tools VERB: 1234 of 189810 NOUN (0%)",
// written over itself on standard error when that is a terminal, wiped when
// the work is done; an empty function (nothing shown) when it is not.
[[nodiscard]] std::function<void(std::int64_t done, std::int64_t total)> progress_line(const std::string& verb,
                                                                                       const std::string& noun);

// Runs a verb's work and returns its exit status; an input it cannot use
// ends it with "biplot-tools VERB: " and the message on standard error, after
// what it printed so far, and status 2. So does memory that runs out, with
// the program's message, "10004 Buffer allocation failed": the work says
// what it was doing through within_memory (tools/run/diagnostics.h), which
// makes the shortage an InputError that names it.
[[nodiscard]] int run_guarded(const char* verb, const std::function<int()>& work);

}  // namespace tools
