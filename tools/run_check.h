#pragma once
// What the program will do with a run: every finding of `biplot-tools
// check`, in the order the program meets them, with the run as far as it
// could be read. load_run is the same reading, stopping where the program
// stops.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/data_reading.h"
#include "tools/line_records.h"
#include "tools/run_input.h"

namespace tools {

struct Finding {
  enum class Severity { error, warning, note };
  Severity severity = Severity::note;
  std::string file;                // as named in messages
  Place place;                     // line 0: the file as a whole
  std::int32_t program_error = 0;  // the program's error code, where it stops here
  Coordinate at;                   // the point concerned, where there is one
  std::string text;
};

[[nodiscard]] const char* severity_name(Finding::Severity severity);
// "FILE:LINE:COLUMN: error: text".
[[nodiscard]] std::string message_of(const Finding& finding);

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
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
};

// Checks the run. `go_on`: look past the first value that stops the program
// and report every finding; otherwise stop reading where the program stops.
// Throws InputError when the answers or names file cannot be read.
[[nodiscard]] CheckedRun check_run(const std::string& answers_path,
                                   const std::optional<std::string>& names_path, bool go_on);

// The last line of the report: the verdict in a few words.
[[nodiscard]] std::string summary_of(const CheckedRun& checked);

}  // namespace tools
