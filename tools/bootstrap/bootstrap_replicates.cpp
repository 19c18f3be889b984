/*
 * Draws bootstrap replicates of a run's points and computes the distance between each pair of
 * ordinations for them. A replicate's draw is a list of source indices; ResampledRun copies the
 * chosen points into its own coordinate array and runs the analysis code on that. The observed
 * distances take the same path with the identity draw, which makes them comparable with the
 * replicates. Replicates are spread over threads, each task writing its own slice of one result
 * vector. bootstrap_settings_error is the check to make beforehand, as it covers values the other
 * functions do not refuse.
 */
#include "tools/bootstrap/bootstrap_replicates.h"

#include <algorithm>
#include <memory>
#include <new>
#include <numeric>

#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "tools/shard/memory_at_hand.h"

namespace tools {

const char* resample_name(Resample what) {
  switch (what) {
    case Resample::objects: return "objects";
    case Resample::variables: return "variables";
    case Resample::both: return "both";
  }
  return "objects";
}

std::optional<Resample> parse_resample(std::string_view name) {
  if (name == "objects") return Resample::objects;
  if (name == "variables") return Resample::variables;
  if (name == "both") return Resample::both;
  return std::nullopt;
}

void draw_replicate(Resample what, std::uint64_t seed, std::uint64_t r, std::span<std::int32_t> objects,
                    std::span<std::int32_t> variables) {
  // Both lists start as the identity, so the side that is not drawn keeps its points in their
  // order.
  std::iota(objects.begin(), objects.end(), 0);
  std::iota(variables.begin(), variables.end(), 0);
  // One stream serves both sides, objects first. Changing the order, or adding a draw between
  // them, would change the results for a given seed. It also means that the same seed and
  // replicate give different variables under "variables" than under "both", where the object draws
  // have already advanced the stream.
  SplitMix64 random = bootstrap_stream(seed, r);
  if (what != Resample::variables) {
    for (std::int32_t& j : objects) j = static_cast<std::int32_t>(random.below(objects.size()));
  }
  if (what != Resample::objects) {
    for (std::int32_t& m : variables) m = static_cast<std::int32_t>(random.below(variables.size()));
  }
}

ResampledRun::ResampledRun(const analysis::RunParameters& parameters)
    : parameters_(parameters), counts_(analysis::derive_counts(parameters)) {
  if (!analysis::try_allocate_arrays(parameters_, counts_, arrays_)) throw std::bad_alloc();
}

// Copying is deleted in the class, so the arrays have a single owner and are released once.
ResampledRun::~ResampledRun() { analysis::release_arrays(arrays_); }

// Overwrites the arrays of the previous call, so one object must not serve two threads at a time.
// The spans are not checked: `objects` and `variables` need an entry for each object and variable,
// and `raw` room for each pair.
void ResampledRun::distances(const analysis::CoordinateArray& source, std::span<const std::int32_t> objects,
                             std::span<const std::int32_t> variables, std::span<float> raw) {
  const analysis::CoordinateArray& drawn = arrays_.coordinates;
  const std::int32_t n = parameters_.object_count;
  const auto ordinations = static_cast<std::size_t>(parameters_.ordination_count);
  // A point's coordinate k lies side by side for every ordination.
  for (std::int32_t j = 1; j <= counts_.point_count; ++j) {
    // Points are numbered from 1, objects first and then variables, while draws count from 0. With
    // n = 3, point 5 is the second variable and reads variables[1]; if that holds 0, the source is
    // point 3 + 0 + 1 = 4, the first variable.
    const std::int32_t from = j <= n ? objects[static_cast<std::size_t>(j - 1)] + 1
                                     : n + variables[static_cast<std::size_t>(j - n - 1)] + 1;
    for (std::int32_t k = 1; k <= parameters_.dimension_count; ++k) {
      const float* in = &source(1, from, k);
      std::copy(in, in + ordinations, &drawn(1, j, k));
    }
  }
  // The order matters: the distances are computed from the pair weights that the first call fills,
  // and are skipped if it fails.
  if (!analysis::compute_pair_weights(parameters_, counts_, arrays_) ||
      !analysis::compute_distances(arrays_.pair_weights, arrays_.distances, counts_.pair_count)) {
    throw std::bad_alloc();
  }
  // Fills the pairs row by row: for 4 ordinations (1,2), (1,3), (1,4), (2,3), (2,4), (3,4). The
  // summary finds a pair by its position in this order.
  std::size_t at = 0;
  for (std::int32_t i = 1; i < parameters_.ordination_count; ++i) {
    for (std::int32_t l = i + 1; l <= parameters_.ordination_count; ++l) raw[at++] = arrays_.distances(i, l);
  }
}

ObservedDistances observed_distances(const analysis::RunParameters& parameters,
                                     const analysis::CoordinateArray& coordinates) {
  // A negative count becomes 0 here, since converted to an unsigned size it would ask for an
  // enormous vector.
  std::vector<std::int32_t> objects(static_cast<std::size_t>(std::max(parameters.object_count, 0)));
  std::vector<std::int32_t> variables(static_cast<std::size_t>(std::max(parameters.variable_count, 0)));
  std::iota(objects.begin(), objects.end(), 0);
  std::iota(variables.begin(), variables.end(), 0);
  ObservedDistances observed{parameters.ordination_count, analysis::derive_counts(parameters).pair_count,
                             std::vector<float>(ordination_pair_count(parameters.ordination_count))};
  ResampledRun run(parameters);
  run.distances(coordinates, objects, variables, observed.raw);
  return observed;
}

std::vector<float> bootstrap_distances(const analysis::RunParameters& parameters,
                                       const analysis::CoordinateArray& coordinates,
                                       const BootstrapSettings& settings, Shard shard) {
  const std::int64_t count = shard_size(std::max<std::int64_t>(settings.replicates, 0), shard);
  const std::size_t pairs = ordination_pair_count(parameters.ordination_count);
  std::vector<float> raw(static_cast<std::size_t>(count) * pairs);
  // With no replicates in the shard, or no pairs, it returns before any thread's arrays are
  // allocated.
  if (raw.empty()) return raw;
  const auto objects = static_cast<std::size_t>(std::max(parameters.object_count, 0));
  const auto variables = static_cast<std::size_t>(std::max(parameters.variable_count, 0));

  // A task is one replicate, for every pair.
  run_tasks(count, settings.threads, [&]() -> TaskWork {
    // Each call of the outer lambda makes its own arrays and draw lists, which the work it returns
    // then reuses from task to task. They are held by shared pointers because ResampledRun cannot
    // be copied, and the returned closure stays copyable this way.
    auto run = std::make_shared<ResampledRun>(parameters);
    auto drawn_objects = std::make_shared<std::vector<std::int32_t>>(objects);
    auto drawn_variables = std::make_shared<std::vector<std::int32_t>>(variables);
    return [&, run, drawn_objects, drawn_variables](std::int64_t n) {
      // Two numbers are in play: r, the replicate's number in the whole run, picks the random
      // stream, while n, its position in this shard, picks the place in `raw`.
      const auto r = static_cast<std::uint64_t>(shard_replicate(shard, n));
      draw_replicate(settings.what, settings.seed, r, *drawn_objects, *drawn_variables);
      // The slices do not overlap, so tasks can write without a lock. With 6 pairs, replicate n =
      // 2 fills elements 12 to 17.
      run->distances(coordinates, *drawn_objects, *drawn_variables,
                     std::span<float>(raw.data() + static_cast<std::size_t>(n) * pairs, pairs));
    };
  }, settings.progress);
  return raw;
}

std::string bootstrap_settings_error(const BootstrapSettings& settings, const analysis::RunParameters& p,
                                     std::int64_t held, std::uint64_t memory_bytes) {
  if (settings.replicates < 1) {
    return "the number of replicates must be at least 1, not " + std::to_string(settings.replicates);
  }
  // The negated form also turns away a NaN level.
  if (!(settings.level > 0.0 && settings.level < 1.0)) {
    return "the level of the intervals must lie between 0 and 1 (both excluded), as 0.95 does";
  }
  if (settings.threads < 1) return "at least 1 thread is needed, not " + std::to_string(settings.threads);
  if (p.ordination_count < 2) {
    return "the bootstrap compares ordinations two by two; the run has " + std::to_string(p.ordination_count) +
           (p.ordination_count == 1 ? " ordination" : " ordinations");
  }
  if (p.object_count < 1 || p.variable_count < 1) {
    return "the run has no object-variable pairs to draw from";
  }
  // Must come before the sizes are derived below, which are meaningful just for counts that fit.
  if (!analysis::counts_fit(p)) return "the run's counts are too large for its arrays";
  const analysis::ArraySizes sizes = analysis::array_sizes(p, analysis::derive_counts(p));
  // Each thread's arrays, and the most scratch the program's code takes.
  const long double per_thread =
      static_cast<long double>(sizes.coordinates + sizes.pair_weights + sizes.squared_lengths + sizes.distances) *
          sizeof(float) +
      static_cast<long double>(analysis::pair_weight_scratch_limit + analysis::distance_scratch_limit);
  // No more threads than held replicates can be busy, so 8 threads with 3 replicates are charged
  // for 3 sets of arrays. The sums are in long double so that large products do not wrap around as
  // integers would.
  const long double arrays = per_thread * static_cast<long double>(std::min<std::int64_t>(settings.threads, held));
  // For example, 1000 replicates of 10 ordinations hold 1000 * 45 floats of 4 bytes, 180000 bytes.
  const long double distances = static_cast<long double>(std::max<std::int64_t>(held, 0)) *
                                static_cast<long double>(ordination_pair_count(p.ordination_count)) * sizeof(float);
  if (distances + arrays > static_cast<long double>(memory_bytes)) {
    return std::to_string(held) + " replicates need " + std::to_string(mebibytes(distances)) +
           " MiB for their distances and " + std::to_string(mebibytes(arrays)) + " MiB for the arrays of " +
           std::to_string(std::min<std::int64_t>(settings.threads, held)) + " threads, more than the " +
           std::to_string(memory_bytes >> 20) + " MiB of memory at hand";
  }
  return {};
}

}  // namespace tools
