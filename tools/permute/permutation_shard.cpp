/*
 * Computes the null distances of one shard's permutations, and turns merged values back into the
 * order pair_tests reads. A shard's values run permutation by permutation, whereas null_distances
 * stores them pair by pair; pair_ordered makes that change.
 */
#include "tools/permute/permutation_shard.h"

#include <algorithm>
#include <memory>

#include "tools/shard/ordination_pairs.h"
#include "tools/shard/replicate_threads.h"

namespace tools {

std::vector<float> shard_null_distances(const WeightRows& rows, const NullSettings& settings, Shard shard) {
  const std::int64_t count = shard_size(std::max<std::int64_t>(settings.permutations, 0), shard);
  const std::vector<OrdinationPair> pairs = ordination_pairs(rows.ordinations());
  std::vector<float> null(static_cast<std::size_t>(count) * pairs.size());
  if (null.empty()) return null;
  const auto objects = static_cast<std::size_t>(rows.objects());
  const auto variables = static_cast<std::size_t>(rows.variables());
  const TaskProgress progress{settings.progress, settings.progress_interval};

  // A task is one permutation number, for every pair.
  run_tasks(count, settings.threads, [&]() -> TaskWork {
    auto object_map = std::make_shared<std::vector<std::int32_t>>(objects);
    auto variable_map = std::make_shared<std::vector<std::int32_t>>(variables);
    // The maps are locals of the enclosing lambda, so they are captured by value as shared
    // pointers; by reference they would dangle once it returns. draw_permutation resets them to
    // the identity each time, so nothing carries over between pairs.
    return [&, object_map, variable_map](std::int64_t n) {
      const auto r = static_cast<std::uint64_t>(shard_replicate(shard, n));
      float* out = null.data() + static_cast<std::size_t>(n) * pairs.size();
      for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
        draw_permutation(settings.what, settings.seed, pair, r, *object_map, *variable_map);
        const std::span<const std::int32_t> moved_variables =
            settings.what == Permuted::objects ? std::span<const std::int32_t>() : *variable_map;
        out[pair] = permuted_distance(rows.row(pairs[pair].first), rows.row(pairs[pair].second), *object_map,
                                      moved_variables, rows.variables());
      }
    };
  }, progress);
  return null;
}

// `values` must hold permutations * pairs elements. With 3 permutations of 2 pairs, r = 1 and pair
// = 1 move values[3] to null[4].
std::vector<float> pair_ordered(std::span<const double> values, std::int64_t permutations, std::size_t pairs) {
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(permutations, 0));
  std::vector<float> null(n * pairs);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t pair = 0; pair < pairs; ++pair) null[pair * n + r] = static_cast<float>(values[r * pairs + pair]);
  }
  return null;
}

}  // namespace tools
