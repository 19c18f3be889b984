#pragma once
// The words the findings of every stage share: a count with its noun, a
// quoted text, and the names of the run's points.

#include <cstdint>
#include <string>

#include "analysis/run_parameters.h"
#include "tools/run/data_reading.h"
#include "tools/run/names.h"

namespace tools {

// "1 line", "3 lines".
[[nodiscard]] std::string counted(std::int64_t n, const char* one, const char* many);

// "'text'", the text as shown_text shows it (tools/text/shown_text.h).
[[nodiscard]] std::string quoted(const std::string& text);

// Point j of an ordination: "object 3 (Alaska)", "variable 2", or, where
// the counts give no kind (a negative count of objects), "point 7".
[[nodiscard]] std::string point_label(const Names& names, const analysis::RunParameters& parameters,
                                      std::int32_t j);

// "ordination 1 (correlations), object 12 (Idaho)", and ", dimension 2"
// after it when `with_dimension`.
[[nodiscard]] std::string coordinate_label(const Names& names,
                                           const analysis::RunParameters& parameters,
                                           Coordinate at, bool with_dimension);

}  // namespace tools
