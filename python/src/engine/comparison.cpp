#include "engine/comparison.h"

#include <cfenv>
#include <cstddef>

#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "textio/program_entry.h"

namespace engine {

namespace {

// The program's floating-point environment for as long as it lives; the
// thread's own comes back afterwards, exception flags included.
class ProgramEnvironment {
 public:
  ProgramEnvironment() {
    saved_ = std::fegetenv(&environment_) == 0;
    textio::set_floating_point_environment();
  }
  ~ProgramEnvironment() {
    if (saved_) std::fesetenv(&environment_);
  }
  ProgramEnvironment(const ProgramEnvironment&) = delete;
  ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;

 private:
  std::fenv_t environment_{};
  bool saved_ = false;
};

// The coordinates in the program's layout, each rounded once to 32 bits.
void fill_coordinates(const analysis::CoordinateArray& coordinates,
                      const analysis::RunParameters& p, const OrdinationPoints* ordinations) {
  const auto dimensions = static_cast<std::size_t>(p.dimension_count);
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    const OrdinationPoints& o = ordinations[i - 1];
    for (std::int32_t j = 1; j <= p.object_count + p.variable_count; ++j) {
      const double* row =
          j <= p.object_count
              ? o.objects + static_cast<std::size_t>(j - 1) * dimensions
              : o.variables + static_cast<std::size_t>(j - 1 - p.object_count) * dimensions;
      for (std::int32_t k = 1; k <= p.dimension_count; ++k) {
        coordinates(i, j, k) = static_cast<float>(row[k - 1]);
      }
    }
  }
}

}  // namespace

Outcome compare(const analysis::RunParameters& p, const OrdinationPoints* ordinations,
                float* raw_distances, float* squared_lengths, Comparison& result) {
  if (!analysis::counts_fit(p)) return Outcome::too_large;
  const ProgramEnvironment environment;
  analysis::release_arrays(result.arrays);
  result.parameters = p;
  result.counts = analysis::derive_counts(p);
  const analysis::DerivedCounts& c = result.counts;
  analysis::Arrays& a = result.arrays;
  if (!analysis::try_allocate_arrays(p, c, a)) return Outcome::no_memory;

  fill_coordinates(a.coordinates, p, ordinations);
  if (!analysis::compute_pair_weights(p, c, a)) return Outcome::no_memory;

  const auto points = static_cast<std::size_t>(c.point_count);
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    (void)analysis::measure_points(i, a.coordinates, a.squared_lengths, p, c);
    float* out = squared_lengths + static_cast<std::size_t>(i - 1) * points;
    for (std::int32_t j = 1; j <= c.point_count; ++j) out[j - 1] = a.squared_lengths(j);
  }

  if (!analysis::compute_distances(a.pair_weights, a.distances, c.pair_count)) {
    return Outcome::no_memory;
  }
  const auto n = static_cast<std::size_t>(p.ordination_count);
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    for (std::int32_t l = 1; l <= p.ordination_count; ++l) {
      raw_distances[static_cast<std::size_t>(i - 1) * n + static_cast<std::size_t>(l - 1)] =
          a.distances(i, l);
    }
  }
  result.normalizing_constant = analysis::normalizing_constant(c.pair_count);
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    analysis::normalize_distance_row(i, a.distances, result.normalizing_constant);
  }
  return Outcome::done;
}

}  // namespace engine
