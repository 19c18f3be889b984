#pragma once
// The run's own distances, which a part carries so that its merge can print
// them beside what the replicates say: one context record
//
//   distances ORDINATIONS PAIRS D1 ... Dk
//
// with k = ORDINATIONS (ORDINATIONS - 1) / 2 raw distances in pair order
// (tools/shard/ordination_pairs.h), each written exactly as a 32-bit value,
// and PAIRS the object-variable pairs of an ordination, which give the
// normalizing constant.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/ordination_data.h"
#include "tools/shard/part_file.h"

namespace tools {

struct ObservedDistances {
  std::int32_t ordinations = 0;
  std::int32_t pair_count = 0;  // object-variable pairs of an ordination
  std::vector<float> raw;       // in pair order
};

// A run's distance matrix (both triangles) in pair order.
[[nodiscard]] ObservedDistances observed_of(const analysis::DistanceMatrix& distances, std::int32_t pair_count);

[[nodiscard]] std::string distances_context(const ObservedDistances& observed);

// The distances record among a part's context (other records are passed
// over). PartFileError "FILE:LINE: ..." where there is none or it is damaged.
[[nodiscard]] ObservedDistances read_distances_context(const ParsedPart& part);

// A raw distance divided by the normalizing constant as the report divides
// it: analysis::normalize_distance_row, on a row of one.
[[nodiscard]] float normalized_distance(float raw, float constant);

// The run's normalized distances in pair order, as the report prints them.
[[nodiscard]] std::vector<float> normalized_pairs(const ObservedDistances& observed);

// Values in pair order as a square matrix, (i, l) at (i - 1) + n (l - 1),
// symmetric, diagonal 0: the form permute's tests and plot's arrangement
// take.
[[nodiscard]] std::vector<float> square_matrix(std::span<const float> pair_values, std::int32_t ordinations);

}  // namespace tools
