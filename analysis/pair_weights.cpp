#include "analysis/pair_weights.h"

#include "analysis/scratch_memory.h"
#include "textio/vector_clones.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace analysis {

LengthMaxima measure_points(std::int32_t i, const CoordinateArray& coordinates,
                            const SquaredLengths& squared_lengths, const RunParameters& p,
                            const DerivedCounts& c) {
  LengthMaxima maxima;
  for (std::int32_t j = 1; j <= c.point_count; ++j) {
    float length = 0.0f;
    for (std::int32_t k = 1; k <= p.dimension_count; ++k) {
      length = static_cast<float>(static_cast<double>(square_real(coordinates(i, j, k))) +
                                  static_cast<double>(length));
    }
    squared_lengths(j) = length;
    // Strict comparisons; a NaN on either side replaces the maximum.
    if (j <= p.object_count) {
      float& max = maxima.object_length_max;
      if (length > max || std::isnan(length) || std::isnan(max)) max = length;
    } else {
      float& max = maxima.variable_length_max;
      if (length > max || std::isnan(length) || std::isnan(max)) max = length;
    }
  }
  if (p.weighting_option == 1) {
    maxima.object_length_max =
        static_cast<float>(std::sqrt(static_cast<double>(maxima.object_length_max)));
    maxima.variable_length_max =
        static_cast<float>(std::sqrt(static_cast<double>(maxima.variable_length_max)));
  }
  return maxima;
}

namespace {

// The weights of one object are made with a block of this many variables at
// a time, the variables side by side in vector lanes. The quantities of a
// variable are widened to double once per ordination and kept in scratch,
// those of an object once per ordination and object, so that the only
// conversions left in the loop are the roundings the formulas store.
constexpr std::size_t variable_lanes = 16;

// The shape of the loops' scratch.
struct WeightLayout {
  std::size_t dimensions;  // coordinates per point
  std::size_t objects;
  std::size_t variables;
  std::size_t blocks;  // blocks of variable_lanes variables, the last one padded

  // One point's quantities as doubles: its coordinates, its squared length,
  // and its factor in the weight (its squared length, or its length, over
  // the maximum of its kind).
  std::size_t point_record() const { return dimensions + 2; }
  // A block of variables holds each quantity for its variable_lanes
  // variables side by side: point_record() rows of variable_lanes.
  std::size_t block_record() const { return point_record() * variable_lanes; }
  // Per ordination: its variable blocks, and each object's squared length and factor.
  std::size_t per_ordination() const {
    return (blocks * block_record() + 2 * objects) * sizeof(double);
  }
};

// Without an object and a variable there are no pairs: the loops then only
// measure the points, and keep no object's or variable's quantities.
WeightLayout layout_of(const RunParameters& p, const DerivedCounts& c) {
  const bool pairs = p.object_count >= 1 && c.point_count > p.object_count;
  const auto objects = pairs ? static_cast<std::size_t>(p.object_count) : 0;
  const auto variables = pairs ? static_cast<std::size_t>(c.point_count - p.object_count) : 0;
  return {static_cast<std::size_t>(std::max(p.dimension_count, 0)), objects, variables,
          (variables + variable_lanes - 1) / variable_lanes};
}

double point_factor(const RunParameters& p, float squared_length, float max) {
  const double length = squared_length;
  return p.weighting_option == 0 ? length / max : std::sqrt(length) / max;
}

// The weights of one object with the variables of one block, in one
// ordination: each dot product summed in dimension order and rounded at
// every step, the cosine's product, root and quotient in double with one
// rounding, then the object quotient plus the variable quotient, the product
// with the cosine and the halving, rounded once.
BIPLOT_CLONE_INLINE void block_weights(const double* object, const double* block, std::size_t dimensions,
                          float* weights) {
  // The running dot products, each a 32-bit value held widened.
  double dot[variable_lanes] = {};
  for (std::size_t k = 0; k < dimensions; ++k) {
    const double x = object[k];
    const double* y = block + k * variable_lanes;
    for (std::size_t l = 0; l < variable_lanes; ++l) {
      dot[l] = static_cast<float>(x * y[l] + dot[l]);
    }
  }
  const double object_squared = object[dimensions];
  const double object_factor = object[dimensions + 1];
  const double* variable_squared = block + dimensions * variable_lanes;
  const double* variable_factor = variable_squared + variable_lanes;
  for (std::size_t l = 0; l < variable_lanes; ++l) {
    const float cosine =
        static_cast<float>(dot[l] / std::sqrt(object_squared * variable_squared[l]));
    weights[l] = static_cast<float>(static_cast<double>(cosine) * (object_factor + variable_factor[l]) / 2.0);
  }
}

}  // namespace

std::size_t pair_weight_scratch_per_ordination(const RunParameters& p, const DerivedCounts& c) {
  return layout_of(p, c).per_ordination();
}

namespace {

// What the weight loops work on: the arrays, the shape, and the scratch.
struct WeightWork {
  const RunParameters& p;
  const DerivedCounts& c;
  const Arrays& arrays;
  WeightLayout shape;
  std::size_t ordinations;
  std::size_t group;
  std::size_t block_count;
  double* blocks;
  double* objects;
  double* object;
  float* tile;
};

// The ordinations are taken in groups whose scratch fits the limit; within a
// group, object by object and block by block, every ordination's weights of
// the block are made and then stored, ordination fastest, where the matrix
// holds them. Every weight is computed by exactly the steps written above;
// only the order in which independent weights are made differs.
BIPLOT_CLONE_INLINE void make_weights(const WeightWork& work) {
  const RunParameters& p = work.p;
  const DerivedCounts& c = work.c;
  const CoordinateArray& coordinates = work.arrays.coordinates;
  const SquaredLengths& lengths = work.arrays.squared_lengths;
  const PairWeightMatrix& weights = work.arrays.pair_weights;
  const WeightLayout& shape = work.shape;
  const std::size_t ordinations = work.ordinations;
  const std::size_t group = work.group;
  const std::size_t block_count = work.block_count;
  double* const blocks = work.blocks;
  double* const objects = work.objects;
  double* const object = work.object;
  float* const tile = work.tile;
  const std::size_t dimensions = shape.dimensions;
  const std::size_t record = shape.point_record();

  for (std::size_t first = 0; first < ordinations; first += group) {
    const std::size_t members = std::min(group, ordinations - first);
    const auto first_ordination = static_cast<std::int32_t>(first + 1);
    for (std::size_t g = 0; g < members; ++g) {
      const auto i = static_cast<std::int32_t>(first + g + 1);
      const LengthMaxima maxima = measure_points(i, coordinates, lengths, p, c);
      double* own = objects + g * 2 * shape.objects;
      for (std::size_t j = 0; j < shape.objects; ++j) {
        const float squared = lengths(static_cast<std::int32_t>(j + 1));
        own[2 * j] = squared;
        own[2 * j + 1] = point_factor(p, squared, maxima.object_length_max);
      }
      // Lanes past the last variable get harmless values; their weights are
      // never stored.
      double* own_blocks = blocks + g * block_count * shape.block_record();
      std::fill(own_blocks, own_blocks + block_count * shape.block_record(), 1.0);
      for (std::size_t v = 0; v < shape.variables; ++v) {
        const auto m = static_cast<std::int32_t>(shape.objects + v + 1);
        double* at = own_blocks + v / variable_lanes * shape.block_record() + v % variable_lanes;
        for (std::size_t k = 0; k < dimensions; ++k) {
          at[k * variable_lanes] = coordinates(i, m, static_cast<std::int32_t>(k + 1));
        }
        const float squared = lengths(m);
        at[dimensions * variable_lanes] = squared;
        at[(dimensions + 1) * variable_lanes] = point_factor(p, squared, maxima.variable_length_max);
      }
    }

    for (std::size_t j = 0; j < shape.objects; ++j) {
      for (std::size_t g = 0; g < members; ++g) {
        const auto i = static_cast<std::int32_t>(first + g + 1);
        double* at = object + g * record;
        for (std::size_t k = 0; k < dimensions; ++k) {
          at[k] = coordinates(i, static_cast<std::int32_t>(j + 1), static_cast<std::int32_t>(k + 1));
        }
        at[dimensions] = objects[g * 2 * shape.objects + 2 * j];
        at[dimensions + 1] = objects[g * 2 * shape.objects + 2 * j + 1];
      }
      for (std::size_t b = 0; b < shape.blocks; ++b) {
        for (std::size_t g = 0; g < members; ++g) {
          block_weights(object + g * record,
                        blocks + (g * block_count + b) * shape.block_record(), dimensions,
                        tile + g * variable_lanes);
        }
        // Pair numbers are object-major: the block's pairs follow one another.
        const std::size_t first_pair = j * shape.variables + b * variable_lanes;
        const std::size_t in_block = std::min(variable_lanes, shape.variables - b * variable_lanes);
        for (std::size_t v = 0; v < in_block; ++v) {
          float* out = &weights(first_ordination, static_cast<std::int32_t>(first_pair + v + 1));
          for (std::size_t g = 0; g < members; ++g) out[g] = tile[g * variable_lanes + v];
        }
      }
    }
  }
}

void make_weights_baseline(const WeightWork& work) { make_weights(work); }

#if defined(BIPLOT_VECTOR_UNITS)
BIPLOT_TARGET_AVX2
void make_weights_avx2(const WeightWork& work) { make_weights(work); }

BIPLOT_TARGET_AVX512
void make_weights_avx512(const WeightWork& work) { make_weights(work); }
#endif

}  // namespace

// On the widest vector unit the machine has: the lanes of every unit take
// each weight through the same steps.
bool compute_pair_weights(const RunParameters& p, const DerivedCounts& c, const Arrays& arrays,
                          std::size_t scratch_limit) {
  if (p.ordination_count <= 0 || c.point_count <= 0) return true;
  const WeightLayout shape = layout_of(p, c);
  const auto ordinations = static_cast<std::size_t>(p.ordination_count);
  const std::size_t group = std::clamp<std::size_t>(
      scratch_limit / std::max<std::size_t>(shape.per_ordination(), 1), 1, ordinations);

  // Per ordination of the group: the variable blocks, [ordination][block];
  // each object's squared length and factor, [ordination][object]; one
  // object's record, [ordination]; the weights of one block, [lane][ordination].
  const std::size_t block_count = std::max<std::size_t>(shape.blocks, 1);
  const Scratch<double> blocks_scratch = scratch<double>(group * block_count * shape.block_record());
  const Scratch<double> objects_scratch = scratch<double>(group * std::max<std::size_t>(2 * shape.objects, 1));
  const Scratch<double> object_scratch = scratch<double>(group * shape.point_record());
  const Scratch<float> tile_scratch = scratch<float>(group * variable_lanes);
  if (!blocks_scratch || !objects_scratch || !object_scratch || !tile_scratch) return false;
  const WeightWork work{p, c, arrays, shape, ordinations, group, block_count,
                        blocks_scratch.get(), objects_scratch.get(), object_scratch.get(),
                        tile_scratch.get()};
#if defined(BIPLOT_VECTOR_UNITS)
  switch (textio::widest_vector_unit()) {
    case textio::VectorUnit::avx512:
      make_weights_avx512(work);
      return true;
    case textio::VectorUnit::avx2:
      make_weights_avx2(work);
      return true;
    case textio::VectorUnit::baseline:
      break;
  }
#endif
  make_weights_baseline(work);
  return true;
}

}  // namespace analysis
