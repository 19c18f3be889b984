/*
 * Turns the coordinates of several ordinations into permutation tests of how well each pair
 * agrees. relate_input prepares the point sets, observed_agreements measures the pairs as they
 * stand, relate_null measures them again under random relabellings, and relate_tests sets the one
 * against the other. The null values travel in one flat array that relate_null writes and
 * relate_tests reads with the same index formula, so pair order and RelateStatistic order must
 * agree on both sides. relate_settings_error belongs before relate_null, which takes a negative
 * permutation count as zero without reporting it.
 */
#include "tools/relate/relate_permutations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "tools/permute/pair_tests.h"
#include "tools/shard/memory_at_hand.h"

namespace tools {

namespace {

// The p of a test without permutations, or whose observed or permuted statistic is NaN.
const double undefined = -std::numeric_limits<double>::quiet_NaN();

// Ties with the observed r: permuted sums of singular values within √ε of
// it, ε = 2^-52, count as reaching it.
constexpr double procrustes_tie = 0x1p-26;

// The value is an offset into the null array and into the lists of p-values, so reordering
// RelateStatistic changes the layout of stored values.
std::size_t statistic_index(RelateStatistic statistic) { return static_cast<std::size_t>(statistic); }

}  // namespace

const char* point_set_name(PointSet set) { return set == PointSet::objects ? "objects" : "variables"; }

Configuration configuration_of(const analysis::CoordinateArray& coordinates, std::int32_t i,
                               std::int32_t first_point, std::int32_t count) {
  Configuration c;
  // A negative count gives an empty configuration; unclipped it would become a huge size in the
  // reserve below.
  c.points = std::max(count, 0);
  c.dimensions = coordinates.dimensions;
  c.values.reserve(static_cast<std::size_t>(c.points) * static_cast<std::size_t>(c.dimensions));
  for (std::int32_t j = 0; j < c.points; ++j) {
    for (std::int32_t k = 1; k <= c.dimensions; ++k) {
      // The dimensions of a point lie together: with 2 dimensions, j = 3 and k = 2 land at 3·2 + 1
      // = 7. The array counts points and dimensions from 1.
      c.values.push_back(static_cast<double>(coordinates(i, first_point + j, k)));
    }
  }
  return c;
}

RelateInput relate_input(const analysis::CoordinateArray& coordinates, std::int32_t objects,
                         std::int32_t variables) {
  RelateInput input;
  input.ordinations = coordinates.ordinations;
  // Prepared once here, since a configuration can take part in several pairs and in their
  // permutations. With 5 objects and 3 variables, the variables are points 6 to 8.
  for (std::int32_t i = 1; i <= input.ordinations; ++i) {
    input.objects.push_back(prepare_configuration(configuration_of(coordinates, i, 1, objects)));
    input.variables.push_back(
        prepare_configuration(configuration_of(coordinates, i, objects + 1, variables)));
  }
  return input;
}

std::vector<FaultyConfiguration> faulty_configurations(const RelateInput& input) {
  std::vector<FaultyConfiguration> faults;
  for (std::int32_t i = 1; i <= input.ordinations; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    if (input.objects[at].fault != ConfigurationFault::none) {
      faults.push_back({i, PointSet::objects, input.objects[at].fault});
    }
    if (input.variables[at].fault != ConfigurationFault::none) {
      faults.push_back({i, PointSet::variables, input.variables[at].fault});
    }
  }
  return faults;
}

std::vector<PairAgreement> observed_agreements(const RelateInput& input) {
  std::vector<PairAgreement> observed;
  if (input.ordinations < 2) return observed;
  // One workspace per side serves the pairs in turn; the first ordination's dimensions fit the
  // others because configuration_of gives them all the array's.
  AgreementWorkspace objects(input.objects[0].dimensions, input.objects[0].dimensions);
  AgreementWorkspace variables(input.variables[0].dimensions, input.variables[0].dimensions);
  for (const OrdinationPair& pair : ordination_pairs(input.ordinations)) {
    const auto a = static_cast<std::size_t>(pair.first - 1), b = static_cast<std::size_t>(pair.second - 1);
    observed.push_back({pair.first, pair.second, objects.measure(input.objects[a], input.objects[b]),
                        variables.measure(input.variables[a], input.variables[b])});
  }
  return observed;
}

void draw_relate_permutation(std::uint64_t seed, std::uint64_t pair, PointSet set, std::uint64_t r,
                             std::span<std::int32_t> order) {
  // Restarting from the identity keeps what an earlier draw left in a reused buffer from changing
  // the result.
  std::iota(order.begin(), order.end(), 0);
  SplitMix64 random = relate_stream(seed, pair, set, r);
  shuffle(order, random);
}

std::size_t relate_values_per_permutation(std::int32_t ordinations) {
  return ordination_pair_count(ordinations) * relate_statistics;
}

std::vector<double> relate_null(const RelateInput& input, const RelateNullSettings& settings, Shard shard) {
  const std::int64_t count = shard_size(std::max<std::int64_t>(settings.permutations, 0), shard);
  const std::size_t width = relate_values_per_permutation(input.ordinations);
  std::vector<double> null(static_cast<std::size_t>(count) * width);
  // Leaves before objects[0] is read: the array is empty without permutations in this part, and
  // also without pairs, where width is 0.
  if (null.empty()) return null;
  const std::vector<OrdinationPair> pairs = ordination_pairs(input.ordinations);
  const auto objects = static_cast<std::size_t>(input.objects[0].points);
  const auto variables = static_cast<std::size_t>(input.variables[0].points);

  // A task is one permutation number, for every pair and both sets of points.
  run_tasks(count, settings.threads, [&]() -> TaskWork {
    // Each call of this factory makes its own workspaces and orders, so work functions from
    // separate calls do not overwrite one another's. The shared_ptr keeps them alive after the
    // factory returns.
    auto object_side = std::make_shared<AgreementWorkspace>(input.objects[0].dimensions, input.objects[0].dimensions);
    auto variable_side =
        std::make_shared<AgreementWorkspace>(input.variables[0].dimensions, input.variables[0].dimensions);
    auto object_order = std::make_shared<std::vector<std::int32_t>>(objects);
    auto variable_order = std::make_shared<std::vector<std::int32_t>>(variables);
    return [&, object_side, variable_side, object_order, variable_order](std::int64_t n) {
      // The draw uses the number in the whole run while the row is the part's own n, so a split
      // run draws the same relabellings as an unsplit one.
      const auto r = static_cast<std::uint64_t>(shard_replicate(shard, n));
      double* out = null.data() + static_cast<std::size_t>(n) * width;
      for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
        const auto a = static_cast<std::size_t>(pairs[pair].first - 1);
        const auto b = static_cast<std::size_t>(pairs[pair].second - 1);
        // With 3 ordinations width is 12, so n = 2 and pair = 1 start at 2·12 + 1·4 = 28, and
        // rv_objects goes to 30. Tasks write to separate rows and need no lock.
        double* values = out + pair * relate_statistics;
        draw_relate_permutation(settings.seed, pair, PointSet::objects, r, *object_order);
        const Agreement o = object_side->measure(input.objects[a], input.objects[b], *object_order);
        draw_relate_permutation(settings.seed, pair, PointSet::variables, r, *variable_order);
        const Agreement v = variable_side->measure(input.variables[a], input.variables[b], *variable_order);
        values[statistic_index(RelateStatistic::procrustes_objects)] = o.singular_value_sum;
        values[statistic_index(RelateStatistic::procrustes_variables)] = v.singular_value_sum;
        values[statistic_index(RelateStatistic::rv_objects)] = o.rv;
        values[statistic_index(RelateStatistic::rv_variables)] = v.rv;
      }
    };
  }, settings.progress);
  return null;
}

std::string relate_settings_error(const RelateNullSettings& settings, std::int32_t ordinations,
                                  std::int64_t held, std::uint64_t memory_bytes) {
  if (settings.permutations < 0) {
    return "the number of permutations must be 0 or more, not " + std::to_string(settings.permutations);
  }
  if (settings.threads < 1) return "at least 1 thread is needed, not " + std::to_string(settings.threads);
  const auto width = static_cast<long double>(relate_values_per_permutation(ordinations));
  // Floating point keeps a large count from overflowing the product. For 999 permutations of 10
  // ordinations it is 999 · 180 · 8 = 1438560 bytes; a need equal to memory_bytes still passes.
  const long double bytes = static_cast<long double>(std::max<std::int64_t>(held, 0)) * width * sizeof(double);
  if (bytes > static_cast<long double>(memory_bytes)) {
    return std::to_string(held) + " permutations of " + std::to_string(ordination_pair_count(ordinations)) +
           " pairs need " + std::to_string(mebibytes(bytes)) + " MiB for their statistics, more than the " +
           std::to_string(memory_bytes >> 20) + " MiB of memory at hand";
  }
  return {};
}

std::vector<PairRelation> relate_tests(std::span<const PairAgreement> observed, std::span<const double> null,
                                       std::int64_t permutations) {
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(permutations, 0));
  const std::size_t width = observed.size() * relate_statistics;
  // Checked before the flat indexing below, which would read past the end of a short array.
  // Without permutations null must be empty.
  if (null.size() != n * width) throw std::invalid_argument("null values of another shape than the pairs'");
  std::vector<PairRelation> relations;
  std::vector<double> p[relate_statistics];
  for (std::size_t pair = 0; pair < observed.size(); ++pair) {
    const PairAgreement& o = observed[pair];
    PairRelation relation{o.first, o.second, o.objects, o.variables, {}, {}, {}, {}};
    // reach is the least permuted value that counts, kept apart from at_observed so that
    // Procrustes can lower it by its tie margin.
    const auto test = [&](RelateStatistic statistic, double at_observed, double reach, PermutationTest& t) {
      bool defined = n > 0 && !std::isnan(at_observed);
      for (std::size_t r = 0; r < n && defined; ++r) {
        const double value = null[r * width + pair * relate_statistics + statistic_index(statistic)];
        // One NaN ends the loop and voids the test; the comparison after it is false for NaN and
        // adds nothing.
        if (std::isnan(value)) defined = false;
        if (value >= reach) ++t.at_least;
      }
      // 49 of 999 permutations give 50 / 1000 = 0.05, and none gives 1 / 1000: the added 1 keeps p
      // above 0.
      t.p = defined ? static_cast<double>(1 + t.at_least) / static_cast<double>(1 + n) : undefined;
      if (!defined) t.at_least = 0;
      // Pushed even when NaN, so that position k in the list stays pair k for the adjustment
      // below.
      p[statistic_index(statistic)].push_back(t.p);
    };
    // The margin is about 1.5e-8: for an observed r of 0.8, a permuted 0.79999999 counts and
    // 0.7999999 does not.
    test(RelateStatistic::procrustes_objects, o.objects.r, o.objects.r - procrustes_tie,
         relation.procrustes_objects);
    test(RelateStatistic::procrustes_variables, o.variables.r, o.variables.r - procrustes_tie,
         relation.procrustes_variables);
    test(RelateStatistic::rv_objects, o.objects.rv, o.objects.rv, relation.rv_objects);
    test(RelateStatistic::rv_variables, o.variables.rv, o.variables.rv, relation.rv_variables);
    relations.push_back(relation);
  }
  // Holm needs the p-values of the pairs together, so this waits for the loop to end.
  const std::vector<double> holm[relate_statistics] = {holm_adjusted(p[0]), holm_adjusted(p[1]),
                                                       holm_adjusted(p[2]), holm_adjusted(p[3])};
  for (std::size_t pair = 0; pair < relations.size(); ++pair) {
    PairRelation& r = relations[pair];
    r.procrustes_objects.holm = holm[statistic_index(RelateStatistic::procrustes_objects)][pair];
    r.procrustes_variables.holm = holm[statistic_index(RelateStatistic::procrustes_variables)][pair];
    r.rv_objects.holm = holm[statistic_index(RelateStatistic::rv_objects)][pair];
    r.rv_variables.holm = holm[statistic_index(RelateStatistic::rv_variables)][pair];
  }
  return relations;
}

}  // namespace tools
