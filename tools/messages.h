#pragma once
// How the verbs speak of places, points and the program's errors.

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/run_parameters.h"
#include "tools/line_records.h"
#include "tools/run_input.h"

namespace tools {

// "FILE:LINE:COLUMN: SEVERITY: TEXT", or "FILE: SEVERITY: TEXT" where the
// place has no line.
[[nodiscard]] std::string located(const std::string& file, Place place, const char* severity,
                                  const std::string& text);

// How the program's stop is named: "10013 Attempt to read past end of file",
// or "the system error Permission denied".
[[nodiscard]] std::string program_error(std::int32_t code);

// Point j of an ordination: "object 3 (Alaska)", "variable 2", or, where
// the counts give no kind (a negative count of objects), "point 7".
[[nodiscard]] std::string point_label(const Names& names, const analysis::RunParameters& parameters,
                                      std::int32_t j);

// The name an input file goes by in messages: "<stdin>" for "-".
[[nodiscard]] std::string input_label(const std::string& path);

// A field of a tab-separated table: its tabs and line ends, which would
// break the table, become blanks.
[[nodiscard]] std::string tsv_field(std::string text);

// Runs a verb's work and returns its exit status; an input it cannot use
// ends it with "biplot-tools VERB: " and the message on standard error, after
// what it printed so far, and status 2.
[[nodiscard]] int run_guarded(const char* verb, const std::function<int()>& work);

}  // namespace tools
