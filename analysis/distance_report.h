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
// weights, each difference and each square rounded to 32 bits. Every two
// ordinations have one lane of their own in a sequence without gaps (the
// lanes are laid along the diagonals of a circle of the ordinations, see
// distance_report.cpp), taken distance_lanes at a time: a block of lanes is
// whole vectors, and only the last block of the sequence has lanes to spare.
inline constexpr std::size_t distance_lanes = 16;

// One step of a sum, for one lane or for a vector of lanes alike: the
// square of own - other, added to sum (vectors are taken by reference, so
// that the calling convention is the same in every clone of a loop).
//
// Each step here is one operation on two 32-bit values whose result is
// rounded to 32 bits: the difference, its square, the sum. Done in double and
// rounded to float, or done in float, such an operation gives the same bits,
// NaNs and infinities included: double carries more than twice float's
// precision plus two bits, so rounding first to double and then to float
// always lands where rounding once to float does. The float form is used, as
// it runs twice as many lanes at once. A lane may hold the pair's weights the
// other way round: the difference is then negated exactly, and its square is
// the same.
template <typename Lanes>
inline void add_squared_difference(const Lanes& own, const Lanes& other, Lanes& sum) {
  const Lanes difference = own - other;
  sum = difference * difference + sum;
}

// The raw distances keep their sums within this many bytes of scratch,
// taking a band of blocks of lanes at a time (one block at least).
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
