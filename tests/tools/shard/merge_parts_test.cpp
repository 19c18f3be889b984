// Runs split into parts and merged: for the relate and bootstrap cores and
// the permutation test's null distances, the parts of N = 1, 3 and 7, written
// and read back, merged in any order, give exactly the unsplit run's
// results; parts that are missing, repeated or of another run are refused
// with the part named.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_summary.h"
#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/random/random_stream.h"
#include "tools/shard/observed_distances.h"
#include "tools/shard/part_file.h"
#include "tools/permute/permutation_shard.h"
#if defined(BIPLOT_HAVE_EIGEN)
#include "tools/relate/relate_context.h"
#endif

namespace {

using testsupport::Biplots;
using testsupport::RunArrays;
using tools::ParsedPart;
using tools::PartFile;
using tools::PartFileError;

// The points depend on the seed alone, so the whole run and its parts are worked out from the same
// coordinates.
Biplots random_biplots(int ordinations, int points, std::uint64_t seed) {
  tools::SplitMix64 random(seed);
  Biplots biplots(static_cast<std::size_t>(ordinations));
  for (auto& ordination : biplots) {
    for (int j = 0; j < points; ++j) {
      // The two draws stand in a braced list, which C++ evaluates from left to right, so the first
      // coordinate takes the earlier draw with every compiler. As arguments of an ordinary call
      // their order would be open.
      ordination.push_back({static_cast<float>(static_cast<double>(random.next() >> 11) * 0x1p-52 - 0.5),
                            static_cast<float>(static_cast<double>(random.next() >> 11) * 0x1p-52 - 0.5)});
    }
  }
  return biplots;
}

// Four ordinations make 4 x 3 / 2 = 6 pairs, the number of values per replicate or permutation in
// the bootstrap and permute parts. The 6 in the resized parts further down is this number, so it
// has to change with ordinations.
constexpr int objects = 11, variables = 6, ordinations = 4;

// The run of these tests: its arrays, with the report's weights and
// distances.
struct SmallRun {
  // Members are initialised in the order they are declared, and arrays is built from both
  // parameters and points, so it has to stay the last of the three.
  Biplots points = random_biplots(ordinations, objects + variables, 3);
  analysis::RunParameters parameters{2, ordinations, objects, variables, 0};
  RunArrays arrays{parameters, points};
  SmallRun() {
    // The weights come first because the distances are computed from them. These are expectations
    // since the fatal assertions of GoogleTest return from the function and can't be used in a
    // constructor.
    EXPECT_TRUE(analysis::compute_pair_weights(arrays.parameters, arrays.counts, arrays.arrays));
    EXPECT_TRUE(analysis::compute_distances(arrays.arrays.pair_weights, arrays.arrays.distances,
                                            arrays.counts.pair_count));
  }
  // The run's own distances as the record that each part carries in its context.
  tools::ObservedDistances observed() const {
    return tools::observed_of(arrays.arrays.distances, arrays.counts.pair_count);
  }
};

// The parts of a run, written and read back, in an order of their own.
std::vector<ParsedPart> written_and_read(std::vector<PartFile> parts, std::uint64_t order_seed) {
  std::vector<ParsedPart> read;
  for (const PartFile& part : parts) {
    // Each part goes through its text form, so the tests cover the writing and the reading as well
    // as the merge. The name given here, such as part-1/3, stands where a file's name would be in
    // a message.
    read.push_back(tools::parse_part(tools::part_text(part), "part-" + tools::shard_text(part.shard)));
  }
  tools::SplitMix64 random(order_seed);
  // The order is shuffled, but by a seed, so a failure can be repeated. The merge has to sort the
  // parts by their shard and not by their place in the list.
  tools::shuffle(std::span<ParsedPart>(read), random);
  return read;
}

// Builds a part by hand from the values a core gave. The parts of one split may differ only in
// shard and values: verb, replicates, width, type and context have to be the same for all, or the
// merge refuses them.
PartFile part_of(const std::string& verb, tools::Shard shard, std::int64_t replicates, std::size_t width,
                 tools::PartValueType type, std::vector<std::string> context, std::vector<double> values) {
  PartFile part;
  part.verb = verb;
  part.shard = shard;
  const std::string_view inputs[] = {"answers", "data", ""};
  // Every part gets the fingerprint of the same texts, so the merge takes them as made from the
  // same inputs.
  part.inputs = tools::input_fingerprint(inputs);
  part.replicates = replicates;
  part.values_per_replicate = width;
  part.type = type;
  part.settings = {{"seed", "7"}};
  part.context = std::move(context);
  part.values = std::move(values);
  return part;
}

// The text is exact, so two tables are equal only if their figures are, without any tolerance, and
// a whole table can be compared by a single expectation.
std::string text_of(double v) { return tools::exact_text(v) + " "; }

// A table of every figure of the bootstrap's summary, exactly.
std::string bootstrap_table(const tools::BootstrapSummary& s) {
  std::string table;
  for (const tools::PairInterval& p : s.pairs) {
    table += text_of(p.distance) + text_of(p.normalized) + text_of(p.raw_spread.mean) + text_of(p.raw_spread.lower) +
             text_of(p.raw_spread.upper) + text_of(p.normalized_spread.lower) + text_of(p.normalized_spread.upper) +
             std::to_string(p.undefined) + "\n";
  }
  for (const tools::NearestCounts& n : s.nearest) {
    for (const std::int64_t t : n.times) table += std::to_string(t) + " ";
    table += std::to_string(n.tied) + " " + std::to_string(n.undefined) + "\n";
  }
  for (const tools::ClusterSupport& c : s.clusters) table += std::to_string(c.held) + " " + text_of(c.support) + "\n";
  return table;
}

tools::ObservedTree tree_of(const tools::ObservedDistances& observed) {
  // The tree is built from nothing but the observed distances. A tree made from a merged part's
  // context can therefore stand against one made from the run itself.
  const std::vector<float> square =
      tools::square_matrix(tools::normalized_distances(observed.raw, observed.pair_count), observed.ordinations);
  tools::ObservedTree tree;
  tree.tree = tools::cluster(std::vector<double>(square.begin(), square.end()), observed.ordinations,
                             tools::Linkage::average);
  tree.leaves.resize(static_cast<std::size_t>(observed.ordinations));
  // Leaves carry ordination numbers, which count from 1: for four ordinations they are 1, 2, 3 and
  // 4. Every ordination is a leaf here, since none is left out of the tree.
  std::iota(tree.leaves.begin(), tree.leaves.end(), 1);
  return tree;
}

TEST(MergeParts, BootstrapPartsMergeIntoTheUnsplitRun) {
  const SmallRun run;
  tools::BootstrapSettings settings;
  // 40 divides by neither 3 nor 7, so those splits have parts of unequal length, and a merge that
  // took them for equal would put replicates in the wrong place.
  settings.replicates = 40;
  settings.seed = 7;
  settings.threads = 2;
  const std::size_t width = tools::ordination_pair_count(ordinations);
  const tools::ObservedDistances observed = tools::observed_distances(run.parameters, run.arrays.arrays.coordinates);
  // The unsplit run is the measure: its replicates and its summary are worked out once and
  // compared with every split.
  const std::vector<float> whole = tools::bootstrap_distances(run.parameters, run.arrays.arrays.coordinates, settings);
  const std::string unsplit =
      bootstrap_table(tools::summarize_bootstrap(observed, whole, 40, 0.9, tree_of(observed)));
  for (const std::int64_t n : {1, 3, 7}) {
    std::vector<PartFile> parts;
    for (std::int64_t k = 0; k < n; ++k) {
      // Each part is given the full settings, with the seed and all 40 replicates, and {k, n}
      // picks its share. A replicate must therefore not depend on the part it is drawn in.
      const std::vector<float> values =
          tools::bootstrap_distances(run.parameters, run.arrays.arrays.coordinates, settings, {k, n});
      // The floats are widened to double to be held in a part. That loses nothing, so narrowing
      // them again after the merge gives the same floats.
      parts.push_back(part_of("bootstrap", {k, n}, 40, width, tools::PartValueType::f32,
                              {tools::distances_context(observed)},
                              std::vector<double>(values.begin(), values.end())));
    }
    // Two shuffles for each split, since a single one might happen to leave the parts in order.
    for (const std::uint64_t order : {1u, 2u}) {
      const ParsedPart merged = tools::merge_parts(written_and_read(parts, order));
      // The merged part has the default shard, the mark of a whole run, and no longer the k and n
      // of a split.
      EXPECT_EQ(merged.part.shard, tools::Shard{});
      ASSERT_EQ(merged.part.values.size(), whole.size());
      // The run's own distances and the replicates, as the unsplit run has
      // them, give its table.
      const tools::ObservedDistances read = tools::read_distances_context(merged);
      EXPECT_EQ(read.raw, observed.raw);
      EXPECT_EQ(read.pair_count, observed.pair_count);
      const std::vector<float> replicates(merged.part.values.begin(), merged.part.values.end());
      EXPECT_EQ(replicates, whole);
      // Distances, replicates and tree all come from the merged part here, none from the run in
      // memory: the parts alone have to be enough to give the summary.
      EXPECT_EQ(bootstrap_table(tools::summarize_bootstrap(read, replicates, 40, 0.9, tree_of(read))), unsplit)
          << n << " parts";
    }
  }
}

TEST(MergeParts, PermutationPartsMergeIntoTheUnsplitRun) {
  const SmallRun run;
  const tools::WeightRows rows(run.arrays.arrays.pair_weights, objects, variables);
  // Both choices of what is permuted go through the same splits, since each draws in its own way.
  for (const tools::Permuted what : {tools::Permuted::objects, tools::Permuted::both}) {
    tools::NullSettings settings;
    settings.what = what;
    // 45 divides evenly by 3 but not by 7, so the splits give both equal and unequal parts.
    settings.permutations = 45;
    settings.seed = 7;
    settings.threads = 3;
    // The whole run's null distances are the measure, with the tests worked out from them. The
    // parts below are drawn by shard_null_distances, a different function, so the two have to
    // agree on every draw.
    const std::vector<float> whole = tools::null_distances(rows, settings);
    const std::size_t width = tools::ordination_pair_count(ordinations);
    const std::vector<tools::PairTest> unsplit = tools::pair_tests(run.arrays.arrays.distances,
                                                                   run.arrays.counts.pair_count, whole, 45);
    for (const std::int64_t n : {1, 3, 7}) {
      std::vector<PartFile> parts;
      for (std::int64_t k = 0; k < n; ++k) {
        const std::vector<float> values = tools::shard_null_distances(rows, settings, {k, n});
        parts.push_back(part_of("permute", {k, n}, 45, width, tools::PartValueType::f32,
                                {tools::distances_context(run.observed())},
                                std::vector<double>(values.begin(), values.end())));
      }
      const ParsedPart merged = tools::merge_parts(written_and_read(parts, static_cast<std::uint64_t>(n)));
      // The very null distances of the unsplit run, in its order.
      const std::vector<float> null = tools::pair_ordered(merged.part.values, 45, width);
      // The sizes have to agree before the loop indexes both vectors.
      ASSERT_EQ(null.size(), whole.size());
      for (std::size_t k = 0; k < whole.size(); ++k) {
        // The bits are compared and not the values, so a NaN equals itself and 0 differs from -0.
        // The assertion stops at the first difference, where an expectation could print up to 45 x
        // 6 = 270 of them.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(null[k]), std::bit_cast<std::uint32_t>(whole[k])) << k;
      }
      const tools::ObservedDistances read = tools::read_distances_context(merged);
      // The matrix view below is given this vector's own memory, so the vector has to outlive the
      // call to pair_tests.
      std::vector<float> square = tools::square_matrix(read.raw, read.ordinations);
      const std::vector<tools::PairTest> tests =
          tools::pair_tests(analysis::DistanceMatrix{square.data(), read.ordinations}, read.pair_count, null, 45);
      ASSERT_EQ(tests.size(), unsplit.size());
      for (std::size_t k = 0; k < tests.size(); ++k) {
        // Exact equality is meant, also for the floating-point figures: the same null distances in
        // the same order have to give the same sums.
        EXPECT_EQ(tests[k].distance, unsplit[k].distance);
        EXPECT_EQ(tests[k].normalized, unsplit[k].normalized);
        EXPECT_EQ(tests[k].null_mean, unsplit[k].null_mean);
        EXPECT_EQ(tests[k].null_upper, unsplit[k].null_upper);
        EXPECT_EQ(tests[k].at_most, unsplit[k].at_most);
        EXPECT_EQ(tests[k].holm, unsplit[k].holm);
      }
    }
  }
}

#if defined(BIPLOT_HAVE_EIGEN)
// Compared as whole numbers, two NaNs with the same bits are equal, which they would not be as
// doubles. The relate run below has a faulty ordination, so its values can't be counted on to be
// finite.
std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
  std::vector<std::uint64_t> b;
  for (const double v : values) b.push_back(std::bit_cast<std::uint64_t>(v));
  return b;
}

std::string relate_table(const std::vector<tools::PairRelation>& relations) {
  std::string table;
  for (const tools::PairRelation& r : relations) {
    // For each pair the figures of the objects and of the variables, then the four permutation
    // tests, always in this order, so that a difference between two tables is a difference in the
    // figures.
    for (const tools::Agreement* a : {&r.objects, &r.variables}) {
      table += text_of(a->singular_value_sum) + text_of(a->m12_squared) + text_of(a->r) + text_of(a->rv);
    }
    for (const tools::PermutationTest* t : {&r.procrustes_objects, &r.procrustes_variables, &r.rv_objects, &r.rv_variables}) {
      table += std::to_string(t->at_least) + " " + text_of(t->p) + text_of(t->holm);
    }
    table += "\n";
  }
  return table;
}

TEST(MergeParts, RelatePartsMergeIntoTheUnsplitRun) {
  // Not const, unlike the runs above, because its coordinates are changed next. That has to happen
  // before relate_input reads them. The weights and distances made in the constructor are not used
  // in this test.
  SmallRun run;
  // Ordination 3's variables at one place: a fault the parts carry.
  for (int m = 0; m < variables; ++m) run.arrays.arrays.coordinates(3, objects + 1 + m, 1) = 0.5f;
  // Points are numbered from 1 with the variables after the objects, so with 11 objects and 6
  // variables this writes points 12 to 17. All six now lie at (0.5, 0.25).
  for (int m = 0; m < variables; ++m) run.arrays.arrays.coordinates(3, objects + 1 + m, 2) = 0.25f;
  const tools::RelateInput input = tools::relate_input(run.arrays.arrays.coordinates, objects, variables);
  tools::RelateNullSettings settings;
  settings.permutations = 30;
  settings.seed = 7;
  settings.threads = 2;
  const std::vector<tools::PairAgreement> observed = tools::observed_agreements(input);
  const std::vector<tools::FaultyConfiguration> faults = tools::faulty_configurations(input);
  // If no fault were found, the comparison of the faults below would hold for two empty lists and
  // prove nothing.
  ASSERT_EQ(faults.size(), 1u);
  const std::vector<double> whole = tools::relate_null(input, settings);
  const std::string unsplit = relate_table(tools::relate_tests(observed, whole, 30));
  // The relate parts have a width of their own, and not the number of pairs that the bootstrap and
  // permute parts use.
  const std::size_t width = tools::relate_values_per_permutation(ordinations);
  for (const std::int64_t n : {1, 3, 7}) {
    std::vector<PartFile> parts;
    for (std::int64_t k = 0; k < n; ++k) {
      // These values are doubles from the start, so the parts are of type f64 and no narrowing is
      // needed after the merge.
      parts.push_back(part_of("relate", {k, n}, 30, width, tools::PartValueType::f64,
                              tools::relate_context(observed, faults), tools::relate_null(input, settings, {k, n})));
    }
    const ParsedPart merged = tools::merge_parts(written_and_read(parts, 11));
    EXPECT_EQ(bits_of(merged.part.values), bits_of(whole));
    const tools::RelateContext read = tools::read_relate_context(merged);
    EXPECT_EQ(read.faults, faults);
    // The tests are worked out from the agreements and values that came through the parts, as a
    // merge without the data file would have to do.
    EXPECT_EQ(relate_table(tools::relate_tests(read.observed, merged.part.values, 30)), unsplit) << n << " parts";
  }
}
#endif

// Three parts of a bootstrap run, read back, for the refusals.
std::vector<ParsedPart> three_parts() {
  // Static, so the weights and distances are computed on the first call only. Each case calls this
  // function anew for undamaged parts, and the run is const so that none can change it for the
  // next.
  static const SmallRun run;
  tools::BootstrapSettings settings;
  settings.replicates = 10;
  settings.seed = 7;
  std::vector<PartFile> parts;
  for (std::int64_t k = 0; k < 3; ++k) {
    const std::vector<float> values =
        tools::bootstrap_distances(run.parameters, run.arrays.arrays.coordinates, settings, {k, 3});
    parts.push_back(part_of("bootstrap", {k, 3}, 10, tools::ordination_pair_count(ordinations),
                            tools::PartValueType::f32, {tools::distances_context(run.observed()), "name 1 a"},
                            std::vector<double>(values.begin(), values.end())));
  }
  std::vector<ParsedPart> read;
  // The argument is worked out before the push, so the size is still the number of parts read so
  // far and the names are p0, p1 and p2, which the messages below expect.
  for (const PartFile& part : parts) read.push_back(tools::parse_part(tools::part_text(part), "p" + std::to_string(read.size())));
  return read;
}

TEST(MergeParts, PartsMissingRepeatedOrOfAnotherRunAreRefusedByName) {
  struct Case {
    const char* name;
    // Works on the parts in memory after they were read, so the damage has not passed through
    // parse_part and the line numbers are those of the sound text.
    std::function<void(std::vector<ParsedPart>&)> damage;
    // The start of the message, not all of it. Where one part is at fault it begins with that
    // part's name and line.
    const char* message;
  };
  // The first part is the measure for the others, even when it is the damaged one: with p0 set to
  // 9 replicates, it is p1 that is refused for having 10. Where the shard or the run's length
  // changes, the values are resized too, so 2 x 6 for part 2/7, to keep the part consistent in
  // itself. The added setting comes with its line, 8, which the message reports.
  const std::vector<Case> cases = {
      {"one missing", [](auto& p) { p.erase(p.begin() + 1); }, "error: part 1/3 of the run is missing"},
      {"two missing", [](auto& p) { p.resize(1); }, "error: parts 1/3, 2/3 of the run are missing"},
      {"none", [](auto& p) { p.clear(); }, "error: no part to merge"},
      {"repeated", [](auto& p) { p.push_back(p[1]); p.back().file = "copy"; },
       "copy:3: error: part 1/3 is given twice: p1 is that part too"},
      {"another seed", [](auto& p) { p[2].part.settings[0].value = "8"; },
       "p2:7: error: the setting seed is \"8\" here, \"7\" in the first part (p0)"},
      {"a setting more", [](auto& p) { p[1].part.settings.push_back({"level", "0.9"}); p[1].setting_lines.push_back(8); },
       "p1:8: error: the setting level is not the first part's (p0)"},
      {"other inputs", [](auto& p) { p[1].part.inputs ^= 1; },
       "p1:4: error: made from other inputs (answers, data file or names) than the first part (p0)"},
      {"another split", [](auto& p) { p[2].part.shard = {2, 7}; p[2].part.values.resize(2 * 6); },
       "p2:3: error: part 2/7 of a run split into 7, not 3 as part 0/3 (p0)"},
      {"another verb", [](auto& p) { p[1].part.verb = "relate"; }, "p1:2: error: a part of relate, not of bootstrap"},
      {"another run length", [](auto& p) { p[0].part.replicates = 9; p[0].part.values.resize(3 * 6); },
       "p1:5: error: a part of a run of 10 replicates, not 9 as the first part (p0)"},
      {"other results", [](auto& p) { p[2].part.context[1] = "name 1 b"; },
       "p2:9: error: the run's results here differ from those of the first part (p0)"},
  };
  for (const Case& c : cases) {
    std::vector<ParsedPart> parts = three_parts();
    c.damage(parts);
    try {
      (void)tools::merge_parts(parts);
      // Reached only if the merge threw nothing, which is a failure for every case in the list.
      ADD_FAILURE() << c.name << ": merged";
    } catch (const PartFileError& e) {
      // Searching backwards from position 0 can match only at the very start, so the result is 0
      // when the message begins with the expected words and npos otherwise.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
    } catch (const std::invalid_argument& e) {
      // Caught apart so that a refusal of the wrong type is reported under its case and the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": " << e.what();
    }
  }
  // The parts themselves merge, in any order.
  std::vector<ParsedPart> parts = three_parts();
  std::swap(parts[0], parts[2]);
  // Shows that the refusals come from the damage and not from the parts: undamaged they merge,
  // into 10 replicates of 6 pairs each.
  EXPECT_EQ(tools::merge_parts(parts).part.values.size(), 10u * 6u);
}

TEST(MergeParts, ADamagedContextRecordIsRefusedAtItsLine) {
  struct Case {
    const char* name;
    std::vector<std::string> context;
    const char* message;
  };
  // The number after the word distances is that of the ordinations, and it fixes how many
  // distances must follow: 3 ordinations have 3 pairs, so the record with only 0.5 and 0.25 is one
  // short.
  const std::vector<Case> distances_cases = {
      {"none", {"name 1 a"}, "p:8: error: the part holds no distances record"},
      {"no context at all", {}, "p:8: error: the part holds no distances record"},
      {"a distance short", {"name 1 a", "distances 3 10 0.5 0.25"}, "p:9: error: the distances record is not"},
      {"a bad count", {"distances x 10 0.5"}, "p:8: error: the distances record is not"},
      {"a bad distance", {"distances 2 10 0.5x"}, "p:8: error: distance 1 of the distances record is not a number"},
  };
  for (const Case& c : distances_cases) {
    // No replicates and no values, since only the context is under test here.
    PartFile part = part_of("bootstrap", {0, 1}, 0, 1, tools::PartValueType::f32, c.context, {});
    // Outside the try on purpose: reading the part has to succeed, as the context is just text to
    // it. The refusal is the work of read_distances_context.
    const ParsedPart read = tools::parse_part(tools::part_text(part), "p");
    try {
      (void)tools::read_distances_context(read);
      ADD_FAILURE() << c.name << ": read";
    } catch (const PartFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
    }
  }
#if defined(BIPLOT_HAVE_EIGEN)
  // After the numbers of the two ordinations come eight figures. The sixth, 0.75, is the
  // m12_squared of the variables, as the reading at the end of this test shows.
  const std::string pair = "agreement 1 2 1 0 1 1 0.5 0.75 0.5 0.25";
  // The records have to list every pair, in order. For three ordinations that is 1 2, 1 3, 2 3, so
  // leaving out the last is refused, and so is swapping the last two.
  const std::vector<Case> relate_cases = {
      {"no pair", {"name 1 a"}, "p:8: error: the agreement records are not every pair"},
      {"a pair left out", {pair, "agreement 1 3 1 0 1 1 1 0 1 1"}, "p:9: error: the agreement records are not every pair"},
      {"out of order", {pair, "agreement 2 3 1 0 1 1 1 0 1 1", "agreement 1 3 1 0 1 1 1 0 1 1"},
       "p:10: error: the agreement records are not every pair"},
      {"a number short", {"agreement 1 2 1 0 1 1 0.5 0.75 0.5"}, "p:8: error: an agreement record is"},
      {"a bad number", {"agreement 1 2 1 0 1 1 0.5 0.75 0.5 x"}, "p:8: error: number 8 of the agreement record"},
      {"a bad fault", {pair, "fault 2 sites zero-variance"}, "p:9: error: a fault record is"},
  };
  for (const Case& c : relate_cases) {
    PartFile part = part_of("relate", {0, 1}, 0, 4, tools::PartValueType::f64, c.context, {});
    const ParsedPart read = tools::parse_part(tools::part_text(part), "p");
    try {
      (void)tools::read_relate_context(read);
      ADD_FAILURE() << c.name << ": read";
    } catch (const PartFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
    }
  }
  // A sound context to set against the refusals: the name record is passed over, and the one
  // agreement is every pair that two ordinations have.
  PartFile part = part_of("relate", {0, 1}, 0, 4, tools::PartValueType::f64,
                          {"name 1 a", pair, "fault 2 variables not-finite"}, {});
  const tools::RelateContext read = tools::read_relate_context(tools::parse_part(tools::part_text(part), "p"));
  // An assertion, since the next line reads the first element.
  ASSERT_EQ(read.observed.size(), 1u);
  EXPECT_EQ(read.observed[0].variables.m12_squared, 0.75);
  EXPECT_EQ(read.faults, (std::vector<tools::FaultyConfiguration>{
                             {2, tools::PointSet::variables, tools::ConfigurationFault::not_finite}}));
#endif
}

}  // namespace
