#include "tools/relate/relate_part.h"

#include "tools/relate/relate_context.h"
#include "tools/shard/observed_distances.h"
#include "tools/shard/run_context.h"

namespace tools {

PartFile relate_part(const LoadedRun& run, std::span<const PairAgreement> observed,
                     std::span<const FaultyConfiguration> faults, const RelateNullSettings& settings, Shard shard,
                     std::vector<double> null) {
  PartFile part = run_part("relate", run, shard, settings.permutations,
                           relate_values_per_permutation(run.parameters.ordination_count), PartValueType::f64);
  part.settings.push_back({"seed", std::to_string(settings.seed)});
  for (std::string& record : relate_context(observed, faults)) part.context.push_back(std::move(record));
  part.values = std::move(null);
  return part;
}

RelateResults relate_results_of(const ParsedPart& whole) {
  ObservedDistances distances = read_distances_context(whole);
  RelateContext context = read_relate_context(whole);
  const PartFile& part = whole.part;
  if (distances.raw.size() != context.observed.size() ||
      part.values_per_replicate != relate_values_per_permutation(distances.ordinations) ||
      part.type != PartValueType::f64) {
    throw part_error(whole, 6,
                     "the values of a permutation are not " + std::to_string(relate_statistics) +
                         " statistics of type f64 for each of the run's " +
                         std::to_string(distances.raw.size()) + " pairs");
  }
  return relate_results(read_names_context(whole), std::move(distances), context.observed,
                        std::move(context.faults), part.values, part.replicates, part_seed(whole));
}

}  // namespace tools
