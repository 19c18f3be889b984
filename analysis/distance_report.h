#pragma once
// The distance report: Euclidean distances between the ordinations' pair
// weight vectors, the normalizing constant, and the distances divided by it.

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace analysis {

// 2 * sqrt(pair_count) in double precision, rounded once to 32 bits.
[[nodiscard]] float normalizing_constant(std::int32_t pair_count);

// The distances are summed pair by pair, in pair order: for every two
// ordinations i < l the running sum of the squared differences of their
// weights, each difference and each square rounded to 32 bits. The sums of
// one ordination i, over l = i + 1 to n, lie side by side in scratch, their
// row padded to whole blocks of distance_lanes, so that every block is whole
// vectors and no sum takes a scalar path; the lanes past a row's end sum
// whatever follows and are never read.
inline constexpr std::size_t distance_lanes = 8;

// Adds one block: for each lane l, (own - others[l])^2 to sums[l].
//
// Each step here is one operation on two 32-bit values whose result is
// rounded to 32 bits: the difference, its square, the sum. Done in double and
// rounded to float, or done in float, such an operation gives the same bits,
// NaNs and infinities included: double carries more than twice float's
// precision plus two bits, so rounding first to double and then to float
// always lands where rounding once to float does. The float form is used, as
// it runs twice as many lanes at once.
inline void add_squared_differences(float own, const float* others, float* sums) {
  for (std::size_t l = 0; l < distance_lanes; ++l) {
    const float difference = own - others[l];
    sums[l] = difference * difference + sums[l];
  }
}

// The raw distances keep their sums within this many bytes of scratch,
// taking a band of ordinations at a time.
inline constexpr std::size_t distance_scratch_limit = std::size_t{8} << 20;

// The raw distances of pairs 1 to pair_count of finished weights: each sum
// from 0, its root copied to both triangles; the diagonal is 0 and never
// summed. Returns false, with only the diagonal written, when its scratch
// memory cannot be had (the run then ends with 10004).
[[nodiscard]] bool compute_distances(const PairWeightMatrix& pair_weights,
                                     const DistanceMatrix& distances, std::int32_t pair_count);
[[nodiscard]] bool compute_distances(const PairWeightMatrix& pair_weights,
                                     const DistanceMatrix& distances, std::int32_t pair_count,
                                     std::size_t scratch_limit);

// Divides row i of the distances by the constant, in place.
void normalize_distance_row(std::int32_t i, const DistanceMatrix& distances, float constant);

// Computes the distances from the finished pair weights and prints the whole
// report at the console.
void write_distance_report(const RunParameters& parameters, const DerivedCounts& counts,
                           const PairWeightMatrix& pair_weights, const DistanceMatrix& distances);

}  // namespace analysis
