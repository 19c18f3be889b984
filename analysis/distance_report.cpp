#include "analysis/distance_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "analysis/pair_weights.h"
#include "analysis/vector_clones.h"
#include "textio/free_format_output.h"

namespace analysis {

namespace {

void empty_line() {
  textio::start_write(textio::console_unit);
  textio::finish_write();
}

void text_line(std::string_view text) {
  textio::start_write(textio::console_unit);
  textio::put_item(text);
  textio::finish_write();
}

void row_line(std::int32_t i, const DistanceMatrix& distances) {
  textio::start_write(textio::console_unit);
  textio::put_item(i);
  for (std::int32_t l = 1; l <= distances.ordinations; ++l) textio::put_item(distances(i, l));
  textio::finish_write();
}

}  // namespace

float normalizing_constant(std::int32_t pair_count) {
  return static_cast<float>(2.0 * std::sqrt(static_cast<double>(pair_count)));
}

// One pass over the pairs serves every two ordinations at once: the sums
// gather in the lower triangle, d(l, i) for l > i, which lies contiguous for
// each i and stays in cache, and each sum still takes its pairs in order.
BIPLOT_VECTOR_CLONES
void compute_distances(const PairWeightMatrix& w, const DistanceMatrix& d, std::int32_t pair_count) {
  const std::int32_t n = d.ordinations;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t l = i; l <= n; ++l) d(l, i) = 0.0f;
  }
  if (n < 2) return;  // the diagonal alone: nothing is summed
  for (std::int32_t p = 1; p <= pair_count; ++p) {
    const float* column = &w(1, p);
    for (std::int32_t i = 1; i < n; ++i) {
      const double own = column[i - 1];
      const float* others = column + i;
      float* sums = &d(i + 1, i);
      const auto count = static_cast<std::size_t>(n - i);
      for (std::size_t l = 0; l < count; ++l) {
        const float difference = static_cast<float>(own - static_cast<double>(others[l]));
        sums[l] = static_cast<float>(static_cast<double>(square_real(difference)) +
                                     static_cast<double>(sums[l]));
      }
    }
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t l = i + 1; l <= n; ++l) {
      d(i, l) = static_cast<float>(std::sqrt(static_cast<double>(d(l, i))));
      d(l, i) = d(i, l);
    }
  }
}

void normalize_distance_row(std::int32_t i, const DistanceMatrix& d, float constant) {
  for (std::int32_t l = 1; l <= d.ordinations; ++l) {
    d(i, l) = static_cast<float>(static_cast<double>(d(i, l)) / static_cast<double>(constant));
  }
}

void write_distance_report(const RunParameters& p, const DerivedCounts& c,
                           const PairWeightMatrix& pair_weights, const DistanceMatrix& distances) {
  const float constant = normalizing_constant(c.pair_count);
  empty_line();
  text_line(" EUCLIDEAN DISTANCES BETWEEN BIPLOTS ");
  empty_line();
  compute_distances(pair_weights, distances, c.pair_count);
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) row_line(i, distances);
  empty_line();
  textio::start_write(textio::console_unit);
  textio::put_item(std::string_view(" NORMALIZING CONSTANT = "));
  textio::put_item(constant);
  textio::finish_write();
  empty_line();
  text_line(" NORMALIZED EUCLIDEAN DISTANCES BETWEEN BIPLOTS ");
  empty_line();
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    normalize_distance_row(i, distances, constant);
    row_line(i, distances);
  }
  empty_line();
}

}  // namespace analysis
