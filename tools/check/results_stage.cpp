#include "tools/check/results_stage.h"

#include <cmath>

#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "textio/run_time_errors.h"

namespace tools {

namespace {

// The points of ordination i whose cosines are NaN for want of a direction
// or for a squared length too large. Its squared lengths are measured into
// the run's array.
std::vector<PointWithoutDirection> points_without_direction(
    std::int32_t i, const LoadedRun& run, const std::vector<std::int64_t>& point_lines) {
  const analysis::RunParameters& p = run.parameters;
  const analysis::DerivedCounts& c = run.counts;
  const analysis::Arrays& a = run.arrays;
  std::vector<PointWithoutDirection> points;
  (void)analysis::measure_points(i, a.coordinates, a.squared_lengths, p, c);
  for (std::int32_t j = 1; j <= c.point_count && p.dimension_count > 0; ++j) {
    bool finite = true;
    for (std::int32_t k = 1; k <= p.dimension_count; ++k) {
      finite = finite && std::isfinite(a.coordinates(i, j, k));
    }
    const float length = a.squared_lengths(j);
    if (!finite || (length != 0.0f && std::isfinite(length))) continue;
    const std::size_t at = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(c.point_count) +
                           static_cast<std::size_t>(j - 1);
    bool zero = true;
    for (std::int32_t k = 1; k <= p.dimension_count; ++k) zero = zero && a.coordinates(i, j, k) == 0;
    using Why = PointWithoutDirection::Why;
    points.push_back({j, at < point_lines.size() ? point_lines[at] : 0,
                      length != 0.0f ? Why::too_long : zero ? Why::at_origin : Why::too_short});
  }
  return points;
}

// Which weights of ordination i are not finite.
WeightsNotFinite weights_not_finite(std::int32_t i, const LoadedRun& run) {
  const analysis::RunParameters& p = run.parameters;
  WeightsNotFinite found;
  for (std::int32_t q = 1; q <= run.counts.pair_count && p.variable_count > 0; ++q) {
    if (std::isfinite(run.arrays.pair_weights(i, q))) continue;
    const std::int32_t j = (q - 1) / p.variable_count + 1;
    const std::int32_t m = q - p.variable_count * (j - 1);
    if (found.count++ == 0) {
      found.first_object = j;
      found.first_variable = m;
    }
    found.one_object = found.one_object && j == found.first_object;
    found.one_variable = found.one_variable && m == found.first_variable;
  }
  return found;
}

}  // namespace

ResultsStage compute_results(LoadedRun& run, const std::string& data_file,
                             const std::vector<std::int64_t>& point_lines) {
  const analysis::RunParameters& p = run.parameters;
  const analysis::DerivedCounts& c = run.counts;
  const analysis::Arrays& a = run.arrays;
  if (!analysis::compute_pair_weights(p, c, a) ||
      !analysis::compute_distances(a.pair_weights, a.distances, c.pair_count)) {
    throw input_error(data_file, "not enough memory to compute the weights: " +
                                     program_error(textio::error_buffer_allocation));
  }
  ResultsStage stage;
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    OrdinationResults results{i, points_without_direction(i, run, point_lines),
                              weights_not_finite(i, run)};
    if (!results.points.empty() || results.weights.count != 0) {
      stage.ordinations.push_back(std::move(results));
    }
  }
  // Distances that are not finite for another reason: sums that overflow,
  // or no pairs to divide by.
  stage.constant = analysis::normalizing_constant(c.pair_count);
  stage.constant_fails =
      std::isnan(stage.constant) || (p.ordination_count > 0 && stage.constant == 0.0f);
  if (stage.constant_fails) return stage;
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    for (std::int32_t l = 1; l <= p.ordination_count; ++l) {
      const float d = a.distances(i, l);
      if (std::isnan(d)) continue;  // from weights that are not finite
      const float normalized = static_cast<float>(static_cast<double>(d) / stage.constant);
      if (!std::isfinite(d) || !std::isfinite(normalized)) ++stage.infinite_distances;
    }
  }
  return stage;
}

}  // namespace tools
