#include "analysis/distance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The lanes of the sums. With the ordinations 0 to n - 1 set on a circle,
// lane t = (d - 1) * n + x holds ordination x with ordination (x + d) mod n,
// for the distances d = 1 to (n - 1) / 2 around the circle; for an even n
// the half circle d = n / 2 follows with x < n / 2 only. So every two
// ordinations have one lane, and the lanes have no gaps. Along one diagonal
// d, the own ordinations of neighbouring lanes follow one another, and so do
// the others: a block of lanes reads both from a column of weights laid out
// three times in a row (x, x + n and x + 2n all name ordination x), in two
// runs at most for the others, split where the next diagonal begins.
//
// A block holds `width` lanes of the sequence, distance_lanes when there are
// that many ordinations, else n, so that no block spans more than one start
// of a diagonal; the lanes of a vector past the width, and those past the
// sequence's end, sum weights that are never read.
struct Triangle {
  std::size_t n;       // ordinations
  std::size_t lanes;   // n (n - 1) / 2
  std::size_t width;   // lanes of the sequence per block
  std::size_t blocks;  // blocks of the sequence
  std::size_t column;  // floats of one tripled column, with room behind it
};

Triangle triangle_of(std::int32_t ordinations) {
  const auto n = static_cast<std::size_t>(ordinations);
  const std::size_t lanes = n * (n - 1) / 2;
  const std::size_t width = std::min(n, distance_lanes);
  return {n, lanes, width, (lanes + width - 1) / width, 3 * n + distance_lanes};
}

// Where one block of lanes reads in a tripled column: the own weights from
// `own` on, the others from `before` on for the lanes below `split` and from
// `after` on for the rest (lane l reads at the run's start + l).
struct LaneBlock {
  std::uint32_t own;
  std::uint32_t before;
  std::uint32_t after;
  std::uint32_t split;
};

LaneBlock lane_block(const Triangle& t, std::size_t block) {
  const std::size_t first = block * t.width;
  const std::size_t x = first % t.n;
  const std::size_t d = first / t.n + 1;
  std::size_t split = distance_lanes;
  for (std::size_t l = 1; l < t.width && first + l < t.lanes; ++l) {
    if ((first + l) % t.n == 0) split = l;
  }
  // From the split on, lane l is ordination x + l - n with distance d + 1.
  return {static_cast<std::uint32_t>(t.n + x), static_cast<std::uint32_t>(t.n + x + d),
          static_cast<std::uint32_t>(x + d + 1), static_cast<std::uint32_t>(split)};
}

// The two ordinations (from 1, the lower first) of lane t.
struct LanePair {
  std::int32_t i, l;
};
LanePair pair_of_lane(const Triangle& t, std::size_t lane) {
  const std::size_t x = lane % t.n;
  const std::size_t other = (x + lane / t.n + 1) % t.n;
  return {static_cast<std::int32_t>(std::min(x, other) + 1), static_cast<std::int32_t>(std::max(x, other) + 1)};
}

// Columns of weights tripled at a time, a block of them in L1 together.
constexpr std::size_t column_bytes = std::size_t{16} << 10;

// The lanes of a block in vectors of a vector unit's register width (two of
// eight, or one of sixteen), and lane masks of the same shape (all ones
// where true).
using EightLanes = float __attribute__((vector_size(32)));
using EightMask = std::int32_t __attribute__((vector_size(32)));
using SixteenLanes = float __attribute__((vector_size(64)));
using SixteenMask = std::int32_t __attribute__((vector_size(64)));

// The lanes read from `at` on (vectors are taken by reference, so that the
// calling convention is the same in every vector unit's code).
template <class Lanes>
BIPLOT_CLONE_INLINE void read_lanes(Lanes& lanes, const float* at) {
  std::memcpy(&lanes, at, sizeof lanes);
}

// Adds the blocks' lanes for `count` tripled columns: each block's running
// sums are taken from `sums`, kept at hand over the columns, and put back.
template <class Lanes, class Mask, std::size_t blocks_at_once>
BIPLOT_CLONE_INLINE void add_columns(const LaneBlock* blocks, float* sums, const float* columns,
                                     std::size_t count, std::size_t stride) {
  constexpr std::size_t width = sizeof(Lanes) / sizeof(float);
  constexpr std::size_t parts = distance_lanes / width;
  constexpr std::size_t vectors = parts * blocks_at_once;
  Mask lane_numbers;
  for (std::size_t l = 0; l < width; ++l) lane_numbers[l] = static_cast<std::int32_t>(l);
  Lanes at_hand[vectors];
  Mask after_split[vectors];
  std::uint32_t own[vectors], before[vectors], after[vectors];
  for (std::size_t v = 0; v < vectors; ++v) {
    const LaneBlock& block = blocks[v / parts];
    const auto first = static_cast<std::uint32_t>(v % parts * width);
    read_lanes(at_hand[v], sums + v * width);
    after_split[v] = lane_numbers + static_cast<std::int32_t>(first) >= static_cast<std::int32_t>(block.split);
    own[v] = block.own + first;
    before[v] = block.before + first;
    after[v] = block.after + first;
  }
  for (std::size_t q = 0; q < count; ++q) {
    const float* column = columns + q * stride;
    for (std::size_t v = 0; v < vectors; ++v) {
      Lanes own_weights, before_split, from_split;
      read_lanes(own_weights, column + own[v]);
      read_lanes(before_split, column + before[v]);
      read_lanes(from_split, column + after[v]);
      const Lanes others = after_split[v] ? from_split : before_split;
      add_squared_difference(own_weights, others, at_hand[v]);
    }
  }
  for (std::size_t v = 0; v < vectors; ++v) {
    std::memcpy(sums + v * width, &at_hand[v], sizeof at_hand[v]);
  }
}

// Adds pairs 1 to pair_count to the sums of `count` blocks, laid one after
// the other in `sums`, a run of columns at a time.
template <class Lanes, class Mask>
BIPLOT_CLONE_INLINE void add_pairs_in(const PairWeightMatrix& w, std::int32_t pair_count,
                                      const Triangle& t, const LaneBlock* blocks, std::size_t count,
                                      float* sums, float* columns, std::size_t columns_at_once) {
  const std::size_t n = t.n;
  for (std::int32_t first = 1; first <= pair_count;) {
    const auto here = static_cast<std::int32_t>(
        std::min<std::size_t>(columns_at_once, static_cast<std::size_t>(pair_count - first + 1)));
    for (std::int32_t q = 0; q < here; ++q) {
      const float* weights = &w(1, first + q);
      float* column = columns + static_cast<std::size_t>(q) * t.column;
      for (std::size_t x = 0; x < n; ++x) column[x] = column[x + n] = column[x + 2 * n] = weights[x];
    }
    const auto columns_here = static_cast<std::size_t>(here);
    std::size_t b = 0;
    constexpr std::size_t group = 4;
    for (; b + group <= count; b += group) {
      add_columns<Lanes, Mask, group>(blocks + b, sums + b * distance_lanes, columns, columns_here,
                                      t.column);
    }
    for (; b < count; ++b) {
      add_columns<Lanes, Mask, 1>(blocks + b, sums + b * distance_lanes, columns, columns_here,
                                  t.column);
    }
    first += here;
  }
}

void add_pairs_baseline(const PairWeightMatrix& w, std::int32_t pair_count, const Triangle& t,
                        const LaneBlock* blocks, std::size_t count, float* sums, float* columns,
                        std::size_t columns_at_once) {
  add_pairs_in<EightLanes, EightMask>(w, pair_count, t, blocks, count, sums, columns, columns_at_once);
}

#if defined(BIPLOT_VECTOR_UNITS)
BIPLOT_TARGET_AVX2
void add_pairs_avx2(const PairWeightMatrix& w, std::int32_t pair_count, const Triangle& t,
                    const LaneBlock* blocks, std::size_t count, float* sums, float* columns,
                    std::size_t columns_at_once) {
  add_pairs_in<EightLanes, EightMask>(w, pair_count, t, blocks, count, sums, columns, columns_at_once);
}

BIPLOT_TARGET_AVX512
void add_pairs_avx512(const PairWeightMatrix& w, std::int32_t pair_count, const Triangle& t,
                      const LaneBlock* blocks, std::size_t count, float* sums, float* columns,
                      std::size_t columns_at_once) {
  add_pairs_in<SixteenLanes, SixteenMask>(w, pair_count, t, blocks, count, sums, columns,
                                          columns_at_once);
}
#endif

// On the widest vector unit the machine has: every unit sums each lane by
// the same steps in the same order.
void add_pairs(const PairWeightMatrix& w, std::int32_t pair_count, const Triangle& t,
               const LaneBlock* blocks, std::size_t count, float* sums, float* columns,
               std::size_t columns_at_once) {
#if defined(BIPLOT_VECTOR_UNITS)
  switch (textio::widest_vector_unit()) {
    case textio::VectorUnit::avx512:
      return add_pairs_avx512(w, pair_count, t, blocks, count, sums, columns, columns_at_once);
    case textio::VectorUnit::avx2:
      return add_pairs_avx2(w, pair_count, t, blocks, count, sums, columns, columns_at_once);
    case textio::VectorUnit::baseline:
      break;
  }
#endif
  add_pairs_baseline(w, pair_count, t, blocks, count, sums, columns, columns_at_once);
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
  const Triangle t = triangle_of(n);
  const std::size_t block_floats = distance_lanes;
  const std::size_t band = std::clamp<std::size_t>(scratch_limit / (block_floats * sizeof(float)), 1, t.blocks);
  const std::size_t columns_at_once = std::max<std::size_t>(1, column_bytes / (t.column * sizeof(float)));
  const Scratch<float> sums_scratch = scratch<float>(band * block_floats);
  const Scratch<LaneBlock> blocks_scratch = scratch<LaneBlock>(t.blocks);
  const Scratch<float> columns_scratch = scratch<float>(columns_at_once * t.column);
  if (!sums_scratch || !blocks_scratch || !columns_scratch) return false;
  float* const sums = sums_scratch.get();
  LaneBlock* const blocks = blocks_scratch.get();
  float* const columns = columns_scratch.get();
  for (std::size_t b = 0; b < t.blocks; ++b) blocks[b] = lane_block(t, b);
  // The room behind each column is read by spare lanes only; it stays zero.
  std::fill(columns, columns + columns_at_once * t.column, 0.0f);

  for (std::size_t first = 0; first < t.blocks; first += band) {
    const std::size_t count = std::min(band, t.blocks - first);
    std::fill(sums, sums + count * block_floats, 0.0f);
    if (pair_count > 0) add_pairs(w, pair_count, t, blocks + first, count, sums, columns, columns_at_once);
    for (std::size_t b = 0; b < count; ++b) {
      for (std::size_t l = 0; l < t.width; ++l) {
        const std::size_t lane = (first + b) * t.width + l;
        if (lane >= t.lanes) break;
        const LanePair pair = pair_of_lane(t, lane);
        d(pair.i, pair.l) = static_cast<float>(std::sqrt(static_cast<double>(sums[b * block_floats + l])));
        d(pair.l, pair.i) = d(pair.i, pair.l);
      }
    }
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
