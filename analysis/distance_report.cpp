#include "analysis/distance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "analysis/scratch_memory.h"
#include "textio/free_format_output.h"
#include "textio/run_time_errors.h"
#include "textio/vector_clones.h"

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

// The length of ordination i's row of sums, padded to whole blocks.
std::size_t padded_row(std::int32_t i, std::int32_t n) {
  const auto count = static_cast<std::size_t>(n - i);
  return (count + distance_lanes - 1) / distance_lanes * distance_lanes;
}

// Adds pairs 1 to pair_count to the rows of ordinations first to last, laid
// one after the other in `sums`. The last blocks of a row read up to
// distance_lanes - 1 weights past the pair's column, into the next columns;
// the columns near the matrix's end are read from a copy with room behind it.
BIPLOT_VECTOR_CLONES
void add_pairs(const PairWeightMatrix& w, std::int32_t pair_count, std::int32_t first,
               std::int32_t last, float* sums, float* column_copy) {
  const std::int32_t n = w.ordinations;
  const auto ordinations = static_cast<std::size_t>(n);
  const std::size_t elements = ordinations * static_cast<std::size_t>(pair_count);
  for (std::int32_t p = 1; p <= pair_count; ++p) {
    const float* column = &w(1, p);
    const std::size_t reach = static_cast<std::size_t>(p) * ordinations + distance_lanes - 1;
    if (reach > elements) {
      std::copy(column, column + n, column_copy);
      column = column_copy;
    }
    float* row = sums;
    for (std::int32_t i = first; i <= last; ++i) {
      const float own = column[i - 1];
      const float* others = column + i;
      const std::size_t length = padded_row(i, n);
      for (std::size_t b = 0; b < length; b += distance_lanes) {
        add_squared_differences(own, others + b, row + b);
      }
      row += length;
    }
  }
}

}  // namespace

bool compute_distances(const PairWeightMatrix& w, const DistanceMatrix& d, std::int32_t pair_count) {
  return compute_distances(w, d, pair_count, distance_scratch_limit);
}

bool compute_distances(const PairWeightMatrix& w, const DistanceMatrix& d, std::int32_t pair_count,
                       std::size_t scratch_limit) {
  const std::int32_t n = d.ordinations;
  for (std::int32_t i = 1; i <= n; ++i) d(i, i) = 0.0f;  // the diagonal is never summed
  if (n < 2) return true;
  std::size_t all_rows = 0;
  for (std::int32_t i = 1; i < n; ++i) all_rows += padded_row(i, n);
  const std::size_t lanes_allowed =
      std::max(std::min(scratch_limit / sizeof(float), all_rows), padded_row(1, n));
  // Each band clears its sums; the copy's room behind a column stays zero.
  const Scratch<float> sums_scratch = scratch<float>(lanes_allowed);
  const Scratch<float> copy_scratch = scratch<float>(static_cast<std::size_t>(n) + distance_lanes);
  if (!sums_scratch || !copy_scratch) return false;
  float* const sums = sums_scratch.get();
  float* const column_copy = copy_scratch.get();
  std::fill(column_copy + n, column_copy + n + distance_lanes, 0.0f);

  // Bands of ordinations whose rows fit in the scratch together.
  for (std::int32_t first = 1; first < n;) {
    std::int32_t last = first;
    std::size_t used = padded_row(first, n);
    while (last + 1 < n && used + padded_row(last + 1, n) <= lanes_allowed) {
      ++last;
      used += padded_row(last, n);
    }
    std::fill(sums, sums + used, 0.0f);
    if (pair_count > 0) add_pairs(w, pair_count, first, last, sums, column_copy);
    const float* row = sums;
    for (std::int32_t i = first; i <= last; ++i) {
      for (std::int32_t l = i + 1; l <= n; ++l) {
        d(i, l) = static_cast<float>(std::sqrt(static_cast<double>(row[l - i - 1])));
        d(l, i) = d(i, l);
      }
      row += padded_row(i, n);
    }
    first = last + 1;
  }
  return true;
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
  if (!compute_distances(pair_weights, distances, c.pair_count)) {
    textio::report_error(textio::error_buffer_allocation);
  }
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
