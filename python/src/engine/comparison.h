#pragma once
// A comparison of several ordinations in process: their points in, the
// program's pair weights and distances out, computed by the program's own
// analysis. Nothing here touches a unit, a file or the process.

#include <cstdint>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace engine {

// One ordination's points as doubles, each block row by row, one row a point
// with dimension_count coordinates: the objects, then the variables. Every
// value is finite and rounds to a finite 32-bit real.
struct OrdinationPoints {
  const double* objects = nullptr;
  const double* variables = nullptr;
};

enum class Outcome {
  done,
  too_large,  // the arrays would not fit the program's 32-bit sizes (it ends with 10004)
  no_memory,  // storage could not be had (10004)
};

// The arrays of one comparison; they are given back when it goes. Any number
// of comparisons may be alive at once, made on any thread.
class Comparison {
 public:
  Comparison() = default;
  Comparison(const Comparison&) = delete;
  Comparison& operator=(const Comparison&) = delete;
  ~Comparison() { analysis::release_arrays(arrays); }

  analysis::RunParameters parameters;
  analysis::DerivedCounts counts;
  analysis::Arrays arrays;
  float normalizing_constant = 0.0f;
};

// Runs the analysis on `parameters.ordination_count` ordinations: each
// coordinate rounded to the 32-bit real the program's reader would hold, the
// pair weights, the raw distances (into `raw_distances`, n × n row by row),
// the normalizing constant and the normalized distances (left in
// result.arrays.distances). `squared_lengths` receives each point's squared
// length as the weights use it, ordination by ordination (n × points).
// All of it runs in the program's floating-point environment, whatever the
// calling thread's is; the caller's is restored before returning.
[[nodiscard]] Outcome compare(const analysis::RunParameters& parameters,
                              const OrdinationPoints* ordinations, float* raw_distances,
                              float* squared_lengths, Comparison& result);

}  // namespace engine
