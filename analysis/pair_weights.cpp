#include "analysis/pair_weights.h"

#include <cmath>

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

void compute_pair_weights(const RunParameters& p, const DerivedCounts& c, const Arrays& arrays) {
  const CoordinateArray& coordinates = arrays.coordinates;
  const SquaredLengths& lengths = arrays.squared_lengths;
  const PairWeightMatrix& weights = arrays.pair_weights;
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    const LengthMaxima maxima = measure_points(i, coordinates, lengths, p, c);
    const double object_max = maxima.object_length_max;
    const double variable_max = maxima.variable_length_max;
    std::int32_t pair = 0;
    for (std::int32_t j = 1; j <= p.object_count; ++j) {
      for (std::int32_t m = p.object_count + 1; m <= c.point_count; ++m) {
        float dot = 0.0f;
        for (std::int32_t k = 1; k <= p.dimension_count; ++k) {
          dot = static_cast<float>(static_cast<double>(coordinates(i, j, k)) *
                                       static_cast<double>(coordinates(i, m, k)) +
                                   static_cast<double>(dot));
        }
        ++pair;
        const double object_length = lengths(j);
        const double variable_length = lengths(m);
        const float cosine =
            static_cast<float>(static_cast<double>(dot) / std::sqrt(object_length * variable_length));
        weights(i, pair) = cosine;
        // The object quotient first, then the variable quotient, their sum,
        // the product with the cosine and the halving, rounded once.
        double scale;
        if (p.weighting_option == 0) {
          scale = object_length / object_max + variable_length / variable_max;
        } else {
          scale = std::sqrt(object_length) / object_max + std::sqrt(variable_length) / variable_max;
        }
        weights(i, pair) = static_cast<float>(static_cast<double>(cosine) * scale / 2.0);
      }
    }
  }
}

}  // namespace analysis
