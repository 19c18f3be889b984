#pragma once
// The distance report: Euclidean distances between the ordinations' pair
// weight vectors, the normalizing constant, and the distances divided by it.

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace analysis {

// 2 * sqrt(pair_count) in double precision, rounded once to 32 bits.
[[nodiscard]] float normalizing_constant(std::int32_t pair_count);

// Fills the distances between every two ordinations: the square root of the
// sum over the pairs, in pair order, of the squared differences of their
// weights, each difference and each square rounded to 32 bits. The diagonal
// is 0 and never summed; the lower triangle is a copy of the upper one.
void compute_distances(const PairWeightMatrix& pair_weights, const DistanceMatrix& distances,
                       std::int32_t pair_count);

// Divides row i of the distances by the constant, in place.
void normalize_distance_row(std::int32_t i, const DistanceMatrix& distances, float constant);

// Computes and prints the whole report at the console.
void write_distance_report(const RunParameters& parameters, const DerivedCounts& counts,
                           const PairWeightMatrix& pair_weights, const DistanceMatrix& distances);

}  // namespace analysis
