#pragma once
// A distance matrix for the plot tests: n x n values, (i, l) at i + n·l.

#include <cstdint>
#include <vector>

namespace testsupport {

// A symmetric matrix from its upper triangle, row by row; the diagonal 0.
inline std::vector<float> symmetric_matrix(std::int32_t n, const std::vector<float>& upper) {
  std::vector<float> m(static_cast<std::size_t>(n * n), 0.0f);
  std::size_t k = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t l = i + 1; l < n; ++l) {
      m[static_cast<std::size_t>(i + n * l)] = m[static_cast<std::size_t>(l + n * i)] = upper[k++];
    }
  }
  return m;
}

}  // namespace testsupport
