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

// The pairs are taken object by object and variable by variable, with the
// ordinations of one pair side by side: every weight is computed by exactly
// the steps written below (each dot product summed in dimension order, each
// quotient one double operation), only the order in which independent
// ordinations are visited differs, so the loops over them run in SIMD lanes
// and the weights are stored contiguously.
BIPLOT_VECTOR_CLONES
bool compute_pair_weights(const RunParameters& p, const DerivedCounts& c, const Arrays& arrays,
                          std::size_t scratch_limit) {
  if (p.ordination_count <= 0 || c.point_count <= 0) return true;
  const CoordinateArray& coordinates = arrays.coordinates;
  const SquaredLengths& lengths = arrays.squared_lengths;
  const PairWeightMatrix& weights = arrays.pair_weights;
  const auto ordinations = static_cast<std::size_t>(p.ordination_count);
  const auto points = static_cast<std::size_t>(c.point_count);
  const std::size_t per_ordination = points * (sizeof(float) + sizeof(double));
  const std::size_t group = std::clamp<std::size_t>(scratch_limit / per_ordination, 1, ordinations);

  // Per point and ordination of the group: the squared length, and the
  // point's factor in the weight (its squared length, or its length, over
  // the maximum of its kind), both indexed [point][ordination].
  const Scratch<float> squared_scratch = scratch<float>(points * group);
  const Scratch<double> factor_scratch = scratch<double>(points * group);
  const Scratch<float> dot_scratch = scratch<float>(group);
  if (!squared_scratch || !factor_scratch || !dot_scratch) return false;
  float* const squared = squared_scratch.get();
  double* const factor = factor_scratch.get();
  float* const dot = dot_scratch.get();
  const auto dimension_stride = ordinations * points;

  for (std::size_t first = 0; first < ordinations; first += group) {
    const std::size_t lanes = std::min(group, ordinations - first);
    const auto first_ordination = static_cast<std::int32_t>(first + 1);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      const auto i = static_cast<std::int32_t>(first + lane + 1);
      const LengthMaxima maxima = measure_points(i, coordinates, lengths, p, c);
      for (std::int32_t j = 1; j <= c.point_count; ++j) {
        const double length = lengths(j);
        const double max =
            j <= p.object_count ? maxima.object_length_max : maxima.variable_length_max;
        const auto at = static_cast<std::size_t>(j - 1) * group + lane;
        squared[at] = lengths(j);
        factor[at] = p.weighting_option == 0 ? length / max : std::sqrt(length) / max;
      }
    }

    std::int32_t pair = 0;
    for (std::int32_t j = 1; j <= p.object_count; ++j) {
      const auto object = static_cast<std::size_t>(j - 1);
      for (std::int32_t m = p.object_count + 1; m <= c.point_count; ++m) {
        const auto variable = static_cast<std::size_t>(m - 1);
        std::fill(dot, dot + lanes, 0.0f);
        if (p.dimension_count > 0) {
          const float* x = &coordinates(first_ordination, j, 1);
          const float* y = &coordinates(first_ordination, m, 1);
          for (std::int32_t k = 1; k <= p.dimension_count; ++k) {
            for (std::size_t i = 0; i < lanes; ++i) {
              dot[i] = static_cast<float>(static_cast<double>(x[i]) * static_cast<double>(y[i]) +
                                          static_cast<double>(dot[i]));
            }
            x += dimension_stride;
            y += dimension_stride;
          }
        }
        ++pair;
        const float* object_squared = &squared[object * group];
        const float* variable_squared = &squared[variable * group];
        const double* object_factor = &factor[object * group];
        const double* variable_factor = &factor[variable * group];
        float* out = &weights(first_ordination, pair);
        for (std::size_t i = 0; i < lanes; ++i) {
          // The cosine: product, root and quotient in double, one rounding.
          const float cosine = static_cast<float>(
              static_cast<double>(dot[i]) / std::sqrt(static_cast<double>(object_squared[i]) *
                                                      static_cast<double>(variable_squared[i])));
          // The object quotient first, then the variable quotient, their
          // sum, the product with the cosine and the halving, rounded once.
          out[i] = static_cast<float>(static_cast<double>(cosine) *
                                      (object_factor[i] + variable_factor[i]) / 2.0);
        }
      }
    }
  }
  return true;
}

}  // namespace analysis
