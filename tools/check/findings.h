#pragma once
// The findings of a check: what the program will do with a run, each with
// its place, in the order the program meets them. The first finding that
// carries one of the program's error codes is where the program stops.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/run/data_reading.h"
#include "tools/run/diagnostics.h"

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

// The findings as the stages of a check add them.
struct Findings {
  std::vector<Finding> list;
  // What a run that completes does wrong, in a few words each, each once
  // ("gives NaN or infinite results").
  std::vector<std::string> faults;
  // Why the run cannot be judged: the data file check leaves unread, in a
  // few words ("'pipe.dat', a FIFO"); empty when it is read.
  std::string unjudged;
  std::int64_t errors = 0;
  std::int64_t warnings = 0;
  // A finding has said where the program stops: it alone keeps its code,
  // and the findings after it tell where the program would stop.
  bool stopped = false;

  void add(Finding::Severity severity, const std::string& file, Place place, std::int32_t code,
           Coordinate at, std::string text);
  void add_fault(const std::string& what);
  // "biplot-compare stops with CODE TEXT", or "would stop with" once a
  // finding has stopped the program.
  [[nodiscard]] std::string stops_with(std::int32_t code) const;
  // Puts the findings from `first` on in the order of their lines, those on
  // the file as a whole after them.
  void order_by_line(std::size_t first);
  // The index of the finding where the program stops; -1 when it completes.
  [[nodiscard]] int stop() const;
  // The first error; nullptr when there is none.
  [[nodiscard]] const Finding* first_error() const;
};

}  // namespace tools
