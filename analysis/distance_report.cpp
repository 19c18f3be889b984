#include "analysis/distance_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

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

namespace {

BIPLOT_VECTOR_CLONES
void add_pairs_to_distance_sums(const PairWeightMatrix& w, const DistanceMatrix& d,
                                std::int32_t pair_count) {
  if (d.ordinations < 2) return;  // the diagonal alone: nothing is summed
  for (std::int32_t p = 1; p <= pair_count; ++p) add_to_distance_sums(&w(1, p), d);
}

}  // namespace

void compute_distances(const PairWeightMatrix& w, const DistanceMatrix& d, std::int32_t pair_count) {
  for (std::int32_t i = 1; i <= d.ordinations; ++i) {
    for (std::int32_t l = i; l <= d.ordinations; ++l) d(l, i) = 0.0f;
  }
  add_pairs_to_distance_sums(w, d, pair_count);
  for (std::int32_t i = 1; i <= d.ordinations; ++i) {
    d(i, i) = 0.0f;
    for (std::int32_t l = i + 1; l <= d.ordinations; ++l) {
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
