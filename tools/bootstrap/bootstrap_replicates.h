#pragma once
// The replicates of `biplot-tools bootstrap`: the run's objects (or its
// variables, or both) drawn with replacement, the same draw for every
// ordination, and every pair's raw distance computed again from the drawn
// points by the program's own code (analysis::compute_pair_weights and
// analysis::compute_distances), so that a replicate's distances are those
// the program reports for a data file holding the drawn points.
//
// Replicate r (from 1) draws from its own stream
//   state = mix64(mix64(mix64(seed) + bootstrap_stream_domain) + r),
// which depends on nothing else: object j (from 0) of the replicate is
// object below(objects) of the run, j = 0, 1, ..., then variable m is
// variable below(variables), as `what` says; what is not drawn stays as it
// is. The values therefore depend neither on the threads nor on how a run
// is split.
//
// Pairs of ordinations are numbered as tools/shard/ordination_pairs.h says.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"
#include "tools/random/random_stream.h"
#include "tools/shard/observed_distances.h"
#include "tools/shard/ordination_pairs.h"
#include "tools/shard/replicate_shard.h"
#include "tools/shard/replicate_threads.h"

namespace tools {

enum class Resample { objects, variables, both };

// "objects", "variables", "both".
[[nodiscard]] const char* resample_name(Resample what);
[[nodiscard]] std::optional<Resample> parse_resample(std::string_view name);

inline constexpr std::uint64_t bootstrap_stream_domain = 0x626F6F7473747270ull;  // "bootstrp"

[[nodiscard]] constexpr SplitMix64 bootstrap_stream(std::uint64_t seed, std::uint64_t r) {
  return SplitMix64(mix64(mix64(mix64(seed) + bootstrap_stream_domain) + r));
}

// The draw of replicate r: objects[j] is the run's object (from 0) that
// becomes the replicate's object j, variables[m] likewise.
void draw_replicate(Resample what, std::uint64_t seed, std::uint64_t r, std::span<std::int32_t> objects,
                    std::span<std::int32_t> variables);

// The arrays of one resampled run, made once and used for replicate after
// replicate. One per thread.
class ResampledRun {
 public:
  // std::bad_alloc when the arrays cannot be had.
  explicit ResampledRun(const analysis::RunParameters& parameters);
  ~ResampledRun();
  ResampledRun(const ResampledRun&) = delete;
  ResampledRun& operator=(const ResampledRun&) = delete;

  // The raw distances, in pair order, of the run whose object j is object
  // objects[j] of `source` and whose variable m is its variable
  // variables[m], for every ordination. std::bad_alloc when the program's
  // code cannot have its scratch memory.
  void distances(const analysis::CoordinateArray& source, std::span<const std::int32_t> objects,
                 std::span<const std::int32_t> variables, std::span<float> raw);

 private:
  analysis::RunParameters parameters_;
  analysis::DerivedCounts counts_;
  analysis::Arrays arrays_;
};

// The run's own raw distances (the draw that takes every point once, in
// order): the program's report's.
[[nodiscard]] ObservedDistances observed_distances(const analysis::RunParameters& parameters,
                                                   const analysis::CoordinateArray& coordinates);

struct BootstrapSettings {
  Resample what = Resample::objects;
  std::int64_t replicates = 999;  // of the whole run
  std::uint64_t seed = 1;
  double level = 0.95;            // of the percentile intervals
  int threads = 1;
  TaskProgress progress;          // counts replicates
};

// The raw distances of the part's replicates (all of them for the default
// part 0 of 1): the n-th replicate of the part (number shard_replicate(shard,
// n)) has pair `pair`'s distance at n * ordination_pair_count + pair.
[[nodiscard]] std::vector<float> bootstrap_distances(const analysis::RunParameters& parameters,
                                                     const analysis::CoordinateArray& coordinates,
                                                     const BootstrapSettings& settings, Shard shard = {});

// Why the settings cannot be used on the run ("" when they can): fewer than
// 1 replicate, a level outside (0, 1), fewer than 1 thread, a run without
// two ordinations, an object and a variable, or more memory than
// `memory_bytes` for the distances of `held` replicates and the arrays of
// every thread.
[[nodiscard]] std::string bootstrap_settings_error(const BootstrapSettings& settings,
                                                   const analysis::RunParameters& parameters,
                                                   std::int64_t held, std::uint64_t memory_bytes);

}  // namespace tools
