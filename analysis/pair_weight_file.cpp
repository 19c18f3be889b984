#include "analysis/pair_weight_file.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "analysis/scratch_memory.h"
#include "textio/free_format_output.h"
#include "textio/units.h"
#include "textio/vector_clones.h"

namespace analysis {

namespace {
constexpr std::int32_t pair_weight_unit = 2;
constexpr std::string_view pair_weight_file_name = "Q.TXT";

// A row of Q.TXT lies across the whole matrix, one weight in every column,
// and a column's cache lines hold the weights of the other ordinations too:
// copying the next rows out of them while a row is written reads the matrix
// once for several rows.
//
// Columns taken at a time: their lines stay in cache from the copies to the
// row's own weights. The copies ask for the lines some columns ahead, so
// that they arrive while the columns at hand are written.
constexpr std::size_t columns_at_once = 128;
constexpr std::size_t columns_ahead = 2 * columns_at_once;

// One record: the weights of `row` across the matrix, the weights of the
// `ahead` rows after it copied into `copies` on the way.
void write_row_across(const PairWeightMatrix& w, std::int32_t row, std::size_t pairs,
                      std::size_t ahead, float* copies) {
  const auto stride = static_cast<std::size_t>(w.ordinations);
  const float* own = &w(row, 1);
  textio::start_write(textio::unit_number(pair_weight_unit));
  for (std::size_t first = 0; first < pairs; first += columns_at_once) {
    const std::size_t here = std::min(columns_at_once, pairs - first);
    if (ahead > 0) {
      const float* column = own + first * stride;
      float* copy = copies + first;
      for (std::size_t q = 0; q < here; ++q, column += stride) {
        if (first + q + columns_ahead < pairs) textio::fetch_ahead(column + columns_ahead * stride);
        for (std::size_t r = 1; r <= ahead; ++r) copy[(r - 1) * pairs + q] = column[r];
      }
    }
    textio::put_items(own + first * stride, here, stride);
  }
  textio::finish_write();
}

}  // namespace

void write_pair_weight_file(const char (&data_file_name)[data_file_name_length],
                            const RunParameters& p, const DerivedCounts& c,
                            const PairWeightMatrix& pair_weights, std::size_t rows_ahead_limit) {
  textio::open_unit(pair_weight_unit, pair_weight_file_name.data(), pair_weight_file_name.size(),
                    textio::Direction::write);
  const textio::UnitDesignation unit = textio::unit_number(pair_weight_unit);

  textio::start_write(unit);
  textio::put_item(std::string_view(data_file_name, data_file_name_length));
  textio::finish_write();

  textio::start_write(unit);
  textio::put_item(p.ordination_count);
  textio::put_item(c.pair_count);
  textio::finish_write();

  const std::size_t pairs = c.pair_count > 0 ? static_cast<std::size_t>(c.pair_count) : 0;
  const std::size_t ordinations = p.ordination_count > 0 ? static_cast<std::size_t>(p.ordination_count) : 0;
  std::size_t most_ahead = pairs > 0 && ordinations > 1
                               ? std::min(rows_ahead_limit / (pairs * sizeof(float)), ordinations - 1)
                               : 0;
  const Scratch<float> copies = scratch<float>(std::max<std::size_t>(most_ahead * pairs, 1));
  if (!copies) most_ahead = 0;  // every row read from the matrix

  for (std::int32_t i = 1; i <= p.ordination_count;) {
    const std::size_t ahead = std::min(most_ahead, static_cast<std::size_t>(p.ordination_count - i));
    if (pairs > 0) {
      write_row_across(pair_weights, i, pairs, ahead, copies.get());
    } else {
      textio::start_write(unit);  // a record of its opening blank only
      textio::finish_write();
    }
    for (std::size_t r = 0; r < ahead; ++r) {
      textio::start_write(unit);
      textio::put_items(copies.get() + r * pairs, pairs, 1);
      textio::finish_write();
    }
    i += static_cast<std::int32_t>(ahead) + 1;
  }
  textio::close_unit(pair_weight_unit);
}

}  // namespace analysis
