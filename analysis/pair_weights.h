#pragma once
// Pair weights: for every object-variable pair of an ordination, the cosine
// of the angle between the two vectors, scaled by their lengths relative to
// the longest object and the longest variable of that ordination.
//
// All arithmetic is double precision; a result is rounded to 32 bits exactly
// where it is stored.

#include <cstddef>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace analysis {

// The 32-bit real nearest to x * x.
[[nodiscard]] inline float square_real(float x) {
  return static_cast<float>(static_cast<double>(x) * static_cast<double>(x));
}

// The largest squared lengths of one ordination's objects and variables
// (their roots under weighting option 1).
struct LengthMaxima {
  float object_length_max = 0.0f;
  float variable_length_max = 0.0f;
};

// Fills squared_lengths with the squared lengths of ordination i's points and
// returns the maxima of each kind, rooted under option 1.
LengthMaxima measure_points(std::int32_t i, const CoordinateArray& coordinates,
                            const SquaredLengths& squared_lengths, const RunParameters& parameters,
                            const DerivedCounts& counts);

// Fills pair_weights for every ordination; the other arrays it only reads,
// apart from squared_lengths, its scratch. Returns false, before any weight
// is written, when its scratch memory cannot be had (the run then ends with
// 10004).
//
// The loops keep each point's quantities at hand as doubles, for a group of
// ordinations at a time whose share stays within `scratch_limit` bytes (one
// ordination at least).
inline constexpr std::size_t pair_weight_scratch_limit = std::size_t{8} << 20;
[[nodiscard]] bool compute_pair_weights(const RunParameters& parameters, const DerivedCounts& counts,
                                        const Arrays& arrays,
                                        std::size_t scratch_limit = pair_weight_scratch_limit);
// The bytes of scratch that one ordination of a group takes.
[[nodiscard]] std::size_t pair_weight_scratch_per_ordination(const RunParameters& parameters,
                                                             const DerivedCounts& counts);

}  // namespace analysis
