#pragma once
// The pairs of ordinations a run's statistics are laid out by: numbered
// from 0 in the order (1,2), (1,3), ..., (1,n), (2,3), ..., (n-1,n), as the
// permutation test numbers them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

struct OrdinationPair {
  std::int32_t first = 0, second = 0;  // first < second
};

// n (n - 1) / 2, or 0 for fewer than two ordinations.
[[nodiscard]] inline std::size_t ordination_pair_count(std::int32_t ordinations) {
  const auto n = static_cast<std::size_t>(std::max(ordinations, 0));
  return n < 2 ? 0 : n * (n - 1) / 2;
}

// Every pair, in their order.
[[nodiscard]] inline std::vector<OrdinationPair> ordination_pairs(std::int32_t ordinations) {
  std::vector<OrdinationPair> pairs;
  pairs.reserve(ordination_pair_count(ordinations));
  for (std::int32_t i = 1; i < ordinations; ++i) {
    for (std::int32_t l = i + 1; l <= ordinations; ++l) pairs.push_back({i, l});
  }
  return pairs;
}

}  // namespace tools
