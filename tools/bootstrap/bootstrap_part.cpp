/*
 * Carries a bootstrap shard into a part file and turns the merged parts back into results. The
 * settings travel as text and are parsed again on the way back, so both directions must agree on
 * the setting names and spellings. Going back, the shape and settings are checked before the
 * summary is computed, and a bad one is reported as a part error.
 */
#include "tools/bootstrap/bootstrap_part.h"

#include "tools/shard/observed_distances.h"
#include "tools/shard/ordination_pairs.h"
#include "tools/shard/run_context.h"

namespace tools {

PartFile bootstrap_part(const LoadedRun& run, const BootstrapSettings& settings, Linkage linkage, Shard shard,
                        std::span<const float> distances) {
  PartFile part = run_part("bootstrap", run, shard, settings.replicates,
                           ordination_pair_count(run.parameters.ordination_count), PartValueType::f32);
  part.settings = {{"seed", std::to_string(settings.seed)},
                   {"resample", resample_name(settings.what)},
                   {"level", exact_text(settings.level)},
                   {"linkage", linkage_name(linkage)}};
  part.values.assign(distances.begin(), distances.end());
  return part;
}

BootstrapResults bootstrap_results_of(const ParsedPart& whole) {
  ObservedDistances distances = read_distances_context(whole);
  const PartFile& part = whole.part;
  // The check comes before the distances are moved into the results below. A run of 4 ordinations
  // has 6 pairs, so each replicate must bring 6 values.
  if (part.values_per_replicate != distances.raw.size() || part.type != PartValueType::f32) {
    throw part_error(whole, 6,
                     "the values of a replicate are not one f32 distance for each of the run's " +
                         std::to_string(distances.raw.size()) + " pairs");
  }
  BootstrapChoices choices;
  choices.seed = part_seed(whole);
  const std::optional<Resample> what = parse_resample(part_setting(whole, "resample"));
  if (!what) throw part_error(whole, setting_line(whole, "resample"), "resample is objects, variables or both");
  choices.what = *what;
  const std::optional<double> level = exact_double(part_setting(whole, "level"));
  // Written as a negation so that a NaN, which fails both comparisons, is refused too; 0 and 1
  // themselves are excluded.
  if (!level || !(*level > 0.0 && *level < 1.0)) {
    throw part_error(whole, setting_line(whole, "level"), "the level is a number between 0 and 1");
  }
  choices.level = *level;
  const std::optional<Linkage> linkage = parse_linkage(part_setting(whole, "linkage"));
  if (!linkage) {
    throw part_error(whole, setting_line(whole, "linkage"), "the linkage is average, complete or single");
  }
  choices.linkage = *linkage;
  const std::vector<float> replicates(part.values.begin(), part.values.end());
  return bootstrap_results(read_names_context(whole), std::move(distances), replicates, part.replicates, choices);
}

}  // namespace tools
