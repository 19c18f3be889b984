#pragma once
// The statistics of `biplot-tools relate`: for every pair of ordinations,
// symmetric Procrustes and RV on the object points and, separately, on the
// variable points, each with a permutation p-value, and Holm's adjustment of
// each statistic's p-values over the pairs.
//
// Pairs of ordinations are numbered as tools/shard/ordination_pairs.h says.
//
// The permutation test. Permutation r (from 1) of pair `pair` relabels the
// points of the pair's second ordination: the objects for the object
// statistics, the variables for the variable ones, each from its own stream
//   state = mix64(mix64(mix64(mix64(seed) + relate_stream_domain) + 2·pair + side) + r)
// (side 0 for the objects, 1 for the variables), by a Fisher-Yates shuffle
// of the identity (tools::shuffle). The stream depends on nothing else, so
// the values do not depend on the threads or on how a run is split. One
// relabelling serves both statistics of its side. The p-values, as the
// field's tests give them:
//   Procrustes (vegan's protest): p = (1 + #{s_perm ≥ r − √ε}) / (1 + N), ε
//     the double precision's epsilon (2^-52), which counts as ties the
//     permutations whose s differs from r only by rounding;
//   RV (ade4's RV.rtest, alternative "greater"): p = (1 + #{RV_perm ≥ RV}) / (1 + N).
// A pair whose statistic is NaN has NaN p-values.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/ordination_data.h"
#include "tools/random/random_stream.h"
#include "tools/relate/configuration_agreement.h"
#include "tools/shard/ordination_pairs.h"
#include "tools/shard/replicate_shard.h"
#include "tools/shard/replicate_threads.h"

namespace tools {

enum class PointSet { objects, variables };

// "objects", "variables".
[[nodiscard]] const char* point_set_name(PointSet set);

// The configurations of a run, prepared, ordination i at i - 1.
struct RelateInput {
  std::int32_t ordinations = 0;
  std::vector<PreparedConfiguration> objects;
  std::vector<PreparedConfiguration> variables;
};

// Points first_point to first_point + count - 1 (from 1) of ordination i, as
// a configuration of the array's dimensions, each 32-bit value widened.
[[nodiscard]] Configuration configuration_of(const analysis::CoordinateArray& coordinates,
                                             std::int32_t i, std::int32_t first_point,
                                             std::int32_t count);

// Every ordination's objects (points 1 to `objects`) and variables (the
// `variables` points after them).
[[nodiscard]] RelateInput relate_input(const analysis::CoordinateArray& coordinates,
                                       std::int32_t objects, std::int32_t variables);

// A configuration without statistics, for the warning that names it.
struct FaultyConfiguration {
  std::int32_t ordination = 0;
  PointSet set = PointSet::objects;
  ConfigurationFault fault = ConfigurationFault::none;
  friend bool operator==(const FaultyConfiguration&, const FaultyConfiguration&) = default;
};

// In ordination order, the objects before the variables.
[[nodiscard]] std::vector<FaultyConfiguration> faulty_configurations(const RelateInput& input);

struct PairAgreement {
  std::int32_t first = 0, second = 0;  // ordinations, first < second
  Agreement objects, variables;
};

// Every pair's observed statistics, in pair order.
[[nodiscard]] std::vector<PairAgreement> observed_agreements(const RelateInput& input);

inline constexpr std::uint64_t relate_stream_domain = 0x72656C6174650000ull;  // "relate\0\0"

[[nodiscard]] constexpr SplitMix64 relate_stream(std::uint64_t seed, std::uint64_t pair, PointSet set,
                                                 std::uint64_t r) {
  const std::uint64_t side = set == PointSet::objects ? 0 : 1;
  return SplitMix64(mix64(mix64(mix64(mix64(seed) + relate_stream_domain) + 2 * pair + side) + r));
}

// The relabelling of permutation r of pair `pair` for `set`: point j (from
// 0) of the first ordination meets point order[j] of the second.
void draw_relate_permutation(std::uint64_t seed, std::uint64_t pair, PointSet set, std::uint64_t r,
                             std::span<std::int32_t> order);

// The permuted statistics of one pair, one permutation, in this order.
enum class RelateStatistic { procrustes_objects, procrustes_variables, rv_objects, rv_variables };
inline constexpr std::size_t relate_statistics = 4;

// Values kept for each permutation: relate_statistics per pair.
[[nodiscard]] std::size_t relate_values_per_permutation(std::int32_t ordinations);

struct RelateNullSettings {
  std::int64_t permutations = 999;  // of the whole run
  std::uint64_t seed = 1;
  int threads = 1;
  TaskProgress progress;  // counts permutations
};

// The permuted statistics of the part's permutations (all of them for the
// default part 0 of 1): the n-th permutation of the part (number
// shard_replicate(shard, n)) has its values at n * relate_values_per_permutation
// + pair * relate_statistics + statistic: s for Procrustes, RV for RV.
[[nodiscard]] std::vector<double> relate_null(const RelateInput& input, const RelateNullSettings& settings,
                                              Shard shard = {});

// Why the settings cannot be used ("" when they can): permutations below 0,
// threads below 1, or null values for `held` permutations that need more
// than `memory_bytes`.
[[nodiscard]] std::string relate_settings_error(const RelateNullSettings& settings, std::int32_t ordinations,
                                                std::int64_t held, std::uint64_t memory_bytes);

struct PermutationTest {
  std::int64_t at_least = 0;  // permutations at least as close as the observed pair
  double p = 0.0;             // (1 + at_least) / (1 + permutations)
  double holm = 0.0;          // Holm-adjusted over the pairs, statistic by statistic
};

struct PairRelation {
  std::int32_t first = 0, second = 0;
  Agreement objects, variables;
  PermutationTest procrustes_objects, procrustes_variables, rv_objects, rv_variables;
};

// The tests from the observed statistics and the null values of all
// `permutations` permutations (as relate_null gives them for part 0 of 1).
// With no permutation, every p is NaN. std::invalid_argument where the null
// values are not `permutations` times the pairs' statistics.
[[nodiscard]] std::vector<PairRelation> relate_tests(std::span<const PairAgreement> observed,
                                                     std::span<const double> null, std::int64_t permutations);

}  // namespace tools
