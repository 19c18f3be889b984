/*
 * Carries the permutation test through part files: permutation_part packs one shard's null
 * distances with the settings that produced them, and permutation_results_of rebuilds the tests
 * from a merged part. The second checks the shape of the values and the settings first, then
 * reorders the values by pair and hands them to pair_tests.
 */
#include "tools/permute/permutation_part.h"

#include <optional>

#include "tools/permute/permutation_shard.h"
#include "tools/shard/observed_distances.h"
#include "tools/shard/ordination_pairs.h"
#include "tools/shard/run_context.h"

namespace tools {

PartFile permutation_part(const LoadedRun& run, const NullSettings& settings, Shard shard,
                          std::span<const float> null) {
  PartFile part = run_part("permute", run, shard, settings.permutations,
                           ordination_pair_count(run.parameters.ordination_count), PartValueType::f32);
  part.settings = {{"seed", std::to_string(settings.seed)}, {"permute", permuted_name(settings.what)}};
  part.values.assign(null.begin(), null.end());
  return part;
}

PermutationResults permutation_results_of(const ParsedPart& whole) {
  const ObservedDistances observed = read_distances_context(whole);
  const PartFile& part = whole.part;
  // The reordering below indexes by this pair count, so a part with another count would be read
  // out of place.
  if (part.values_per_replicate != observed.raw.size() || part.type != PartValueType::f32) {
    throw part_error(whole, 6,
                     "the values of a permutation are not one f32 distance for each of the run's " +
                         std::to_string(observed.raw.size()) + " pairs");
  }
  std::optional<Permuted> what;
  const std::string& permuted = part_setting(whole, "permute");
  for (const Permuted kind : {Permuted::objects, Permuted::variables, Permuted::both}) {
    // Compared with the names permutation_part writes through permuted_name, so both directions
    // share one spelling.
    if (permuted == permuted_name(kind)) what = kind;
  }
  if (!what) throw part_error(whole, setting_line(whole, "permute"), "permute is objects, variables or both");
  PermutationResults results;
  results.summary = TestSummary{*what, part.replicates, part_seed(whole)};
  // Kept in a named local because DistanceMatrix only points into it while pair_tests runs.
  std::vector<float> square = square_matrix(observed.raw, observed.ordinations);
  const std::vector<float> null = pair_ordered(part.values, part.replicates, observed.raw.size());
  results.tests = pair_tests(analysis::DistanceMatrix{square.data(), observed.ordinations}, observed.pair_count,
                             null, part.replicates);
  results.names = read_names_context(whole);
  return results;
}

}  // namespace tools
