#pragma once
// What the program will do with a run: every finding of `biplot-tools
// check`, stage by stage in the order the program meets them (the answers,
// the data file, the results, Q.TXT), with the run as far as it could be
// read.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/check/findings.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"
#include "tools/run/run_files.h"

namespace tools {

struct CheckedRun {
  LoadedRun run;             // the counts, the name, the arrays as far as read, the names
  std::string answers_file;  // as named in messages
  std::string data_file;     // the name the program opens
  std::vector<Finding> findings;
  // The finding where the program stops, the one with an error code (-1:
  // it completes).
  int stop = -1;
  // Every point read and the weights and distances computed.
  bool computed = false;
  // What a run that completes does wrong, in a few words each
  // ("gives NaN or infinite results").
  std::vector<std::string> faults;
  // The data file check leaves unread, so that it cannot judge the run
  // ("'pipe.dat', a FIFO"); empty when it reads it.
  std::string unjudged;
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
};

// Checks the run, looking past the first value that stops the program to
// report every finding. Nothing is written. Throws InputError when the
// answers, the names or the data file cannot be read.
[[nodiscard]] CheckedRun check_run(const RunFiles& files);

}  // namespace tools
