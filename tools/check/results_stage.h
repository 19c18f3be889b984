#pragma once
// The third stage the program meets: its pair weights and distances, made
// by its own code, and what among them is NaN or infinite, and why.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/check/findings.h"
#include "tools/run/loaded_run.h"

namespace tools {

// A point whose cosines are NaN, as it has no direction or its squared
// length is too large.
struct PointWithoutDirection {
  enum class Why { too_long, at_origin, too_short };
  std::int32_t point = 0;  // from 1, objects first
  std::int64_t line = 0;   // where its last value stands (0: not known)
  Why why = Why::at_origin;
};

// The pair weights of one ordination that are NaN or infinite.
struct WeightsNotFinite {
  std::int64_t count = 0;
  std::int32_t first_object = 0;    // of the first such pair
  std::int32_t first_variable = 0;
  bool one_object = true;    // all of them are that object's
  bool one_variable = true;  // all of them are that variable's
};

struct OrdinationResults {
  std::int32_t ordination = 0;
  std::vector<PointWithoutDirection> points;
  WeightsNotFinite weights;
};

struct ResultsStage {
  // The ordinations with a point without direction or a weight that is not
  // finite, in number order.
  std::vector<OrdinationResults> ordinations;
  // The normalizing constant is NaN, or 0 with ordinations to normalize:
  // every normalized distance is NaN.
  bool constant_fails = false;
  float constant = 0.0f;
  // Distances, raw or normalized, that are infinite from finite weights
  // (counted only when the constant holds).
  std::int64_t infinite_distances = 0;
};

// Computes the pair weights and distances of `run` (its points read) with
// the program's own code, into its arrays, and looks at them. `point_lines`
// holds the line each point ends on, as the data stage found them (or none).
// Throws InputError when memory for the computation is short.
[[nodiscard]] ResultsStage compute_results(LoadedRun& run, const std::string& data_file,
                                           const std::vector<std::int64_t>& point_lines);

// The stage's findings, ordination by ordination, then the constant and the
// distances.
void tell_results(const ResultsStage& stage, const LoadedRun& run, const std::string& data_file,
                  Findings& findings);

}  // namespace tools
