// The bootstrap's replicates: a replicate's distances are the program's
// report on a data file holding the drawn points, digit for digit; the draw
// and the values depend on the seed and the replicate's number alone (the
// same whatever the threads and the parts); identical ordinations stay at
// distance 0; settings that cannot be used are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "support/records.h"
#include "support/run_harness.h"
#include "textio/free_format_output.h"
#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_summary.h"
#include "tools/random/random_stream.h"

namespace {

using testsupport::Biplots;
using testsupport::RunArrays;
using tools::Resample;

// Biplots in 2 dimensions with coordinates in [-1, 1) from a seed, each a
// 32-bit value that "%.9g" writes exactly.
Biplots random_biplots(int ordinations, int points, std::uint64_t seed) {
  // A generator seeded here makes the points the same in each run, so a failure can be repeated.
  tools::SplitMix64 random(seed);
  Biplots biplots(static_cast<std::size_t>(ordinations));
  for (auto& ordination : biplots) {
    for (int j = 0; j < points; ++j) {
      // The shift leaves 53 bits, as many as a double holds exactly, so the one rounding is the
      // cast to float. The braces fix the order of the two draws, first coordinate before second;
      // function arguments would not.
      ordination.push_back({static_cast<float>(static_cast<double>(random.next() >> 11) * 0x1p-52 * 2 - 1),
                            static_cast<float>(static_cast<double>(random.next() >> 11) * 0x1p-52 * 2 - 1)});
    }
  }
  return biplots;
}

// Objects stand first in each ordination and the variables take the rest, so the split is given by
// the number of objects alone. The points must hold at least one ordination, and all of them the
// same number of points.
analysis::RunParameters parameters_of(const Biplots& points, int objects, int option = 0) {
  return {2, static_cast<std::int32_t>(points.size()), objects,
          static_cast<std::int32_t>(points[0].size()) - objects, option};
}

// One point to a line, ordination after ordination, objects before variables. Nine significant
// digits bring a float back exactly, so the program computes from the very values the bootstrap
// gets in memory.
std::string data_file(const Biplots& points) {
  std::string data;
  char line[64];
  for (const auto& ordination : points) {
    for (const auto& point : ordination) {
      std::snprintf(line, sizeof line, "%.9g %.9g\n", point[0], point[1]);
      data += line;
    }
  }
  return data;
}

// The words of the raw and the normalized rows of the program's report.
struct Report {
  // Rows are kept as words, not numbers, so the comparison is of printed digits. Word 0 of a row
  // stands before the distances, so the distance to ordination l is word l.
  std::vector<std::vector<std::string>> raw, normalized;
};

Report report_of(const Biplots& points, const analysis::RunParameters& p) {
  // The answers come in the order in which the program asks: file, dimensions, ordinations,
  // objects, variables, weighting option. An answer out of place would make it read the file in
  // another shape.
  const std::string answers = "run.dat\n2\n" + std::to_string(p.ordination_count) + "\n" +
                              std::to_string(p.object_count) + "\n" + std::to_string(p.variable_count) + "\n" +
                              std::to_string(p.weighting_option) + "\n";
  const testsupport::RunResult result =
      testsupport::run_program(testsupport::setup_with({{"run.dat", data_file(points)}}, answers));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  Report report;
  // Null until the first heading has passed, so nothing printed before the tables is taken for a
  // row.
  std::vector<std::vector<std::string>>* rows = nullptr;
  for (const std::string& record : testsupport::crlf_records(result.out)) {
    // The longer heading is tried first: a record that also contains the words of the raw heading
    // would otherwise send the normalized rows to the raw table.
    if (record.find("NORMALIZED EUCLIDEAN") != std::string::npos) {
      rows = &report.normalized;
    } else if (record.find("EUCLIDEAN DISTANCES") != std::string::npos) {
      // Blank records, single words and settings with an equals sign are not rows.
      rows = &report.raw;
    } else if (rows != nullptr && testsupport::words(record).size() > 1 && record.find('=') == std::string::npos) {
      rows->push_back(testsupport::words(record));
    }
  }
  return report;
}

// A value as the report prints it.
std::string printed(float value) {
  // Goes through the program's own formatter and then drops the blanks around the number, so both
  // sides are cut into words alike.
  char out[textio::item_buffer_size];
  const int length = textio::format_real32(value, out);
  return testsupport::words(std::string(out, static_cast<std::size_t>(length))).at(0);
}

// Every pair's raw and normalized distance against the report's rows.
void expect_report(const std::vector<float>& raw, const Report& report, const analysis::RunParameters& p,
                   const std::string& label) {
  const std::int32_t n = p.ordination_count;
  // The sizes stop the check before the loops index a missing row. An ASSERT leaves only this
  // function; the calling test goes on with its next replicate.
  ASSERT_EQ(report.raw.size(), static_cast<std::size_t>(n)) << label;
  ASSERT_EQ(report.normalized.size(), static_cast<std::size_t>(n)) << label;
  const std::vector<float> normalized = tools::normalized_distances(raw, p.object_count * p.variable_count);
  // Runs along with the pairs in the order (1,2), (1,3), up to (n-1,n). With 4 ordinations the
  // pair (2,4) is value 4, found in row 1 of the report at word 4.
  std::size_t at = 0;
  for (std::int32_t i = 1; i < n; ++i) {
    for (std::int32_t l = i + 1; l <= n; ++l, ++at) {
      const auto row = static_cast<std::size_t>(i - 1), column = static_cast<std::size_t>(l);
      EXPECT_EQ(printed(raw[at]), report.raw[row][column]) << label << " pair " << i << "," << l;
      EXPECT_EQ(printed(normalized[at]), report.normalized[row][column])
          << label << " pair " << i << "," << l;
    }
  }
}

// Bits tell 0 from -0 and let equal NaNs match, neither of which a comparison of floats does.
std::vector<std::uint32_t> all_bits(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  for (const float v : values) bits.push_back(testsupport::bits_of(v));
  return bits;
}

TEST(BootstrapReplicates, AReplicateIsTheReportOfTheDrawnPoints) {
  const int objects = 7, variables = 5;
  const Biplots points = random_biplots(4, objects + variables, 31);
  for (const int option : {0, 1}) {
    const analysis::RunParameters p = parameters_of(points, objects, option);
    // Holds the run's arrays, from which both the observed distances and each bootstrap below are
    // computed.
    const RunArrays run(p, points);
    // The run itself.
    expect_report(tools::observed_distances(p, run.arrays.coordinates).raw, report_of(points, p), p,
                  "observed, option " + std::to_string(option));
    for (const Resample what : {Resample::objects, Resample::variables, Resample::both}) {
      tools::BootstrapSettings settings;
      settings.what = what;
      settings.replicates = 3;
      settings.seed = 2024;
      const std::vector<float> raw = tools::bootstrap_distances(p, run.arrays.coordinates, settings);
      // 3 replicates of the 6 pairs of 4 ordinations, one replicate after another.
      ASSERT_EQ(raw.size(), 3u * 6u);
      // Replicates are numbered from 1. Starting at 2 also shows that a replicate can be drawn by
      // its number without drawing those before it.
      for (std::uint64_t r = 2; r <= 3; ++r) {
        std::vector<std::int32_t> o(objects), v(variables);
        // Repeats the draw that bootstrap_distances made inside, from the same seed and number;
        // the sizes of o and v tell how many to draw.
        tools::draw_replicate(what, settings.seed, r, o, v);
        // The data file of the drawn points: the same draw for every
        // ordination.
        Biplots drawn = points;
        // Copies from the untouched points, never from drawn: an index may point to a place
        // already overwritten.
        for (std::size_t i = 0; i < points.size(); ++i) {
          for (int j = 0; j < objects; ++j) {
            drawn[i][static_cast<std::size_t>(j)] = points[i][static_cast<std::size_t>(o[static_cast<std::size_t>(j)])];
          }
          for (int m = 0; m < variables; ++m) {
            // The variables' indices start from 0 as well, so they are moved past the 7 objects:
            // index 2 is point 9.
            drawn[i][static_cast<std::size_t>(objects + m)] =
                points[i][static_cast<std::size_t>(objects + v[static_cast<std::size_t>(m)])];
          }
        }
        // Replicate 2 is values 6 to 11, replicate 3 values 12 to 17.
        const std::vector<float> replicate(raw.begin() + static_cast<std::ptrdiff_t>((r - 1) * 6),
                                           raw.begin() + static_cast<std::ptrdiff_t>(r * 6));
        expect_report(replicate, report_of(drawn, p), p,
                      std::string(tools::resample_name(what)) + " replicate " + std::to_string(r));
      }
    }
  }
}

TEST(BootstrapReplicates, TheDrawTakesWhatItSaysAndDependsOnTheSeedAndNumberAlone) {
  struct Case {
    Resample what;
    bool objects_drawn, variables_drawn;
  };
  for (const Case& c : {Case{Resample::objects, true, false}, Case{Resample::variables, false, true},
                        Case{Resample::both, true, true}}) {
    std::vector<std::int32_t> o(50), v(30), o2(50), v2(30);
    tools::draw_replicate(c.what, 9, 4, o, v);
    tools::draw_replicate(c.what, 9, 4, o2, v2);
    EXPECT_EQ(o, o2);
    EXPECT_EQ(v, v2);
    // The side that is not drawn must still be filled, with 0, 1, 2 and so on, because callers
    // index through both vectors whatever was drawn.
    const auto identity = [](const std::vector<std::int32_t>& d) {
      for (std::size_t k = 0; k < d.size(); ++k) {
        if (d[k] != static_cast<std::int32_t>(k)) return false;
      }
      return true;
    };
    EXPECT_EQ(identity(o), !c.objects_drawn) << tools::resample_name(c.what);
    EXPECT_EQ(identity(v), !c.variables_drawn) << tools::resample_name(c.what);
    for (const std::int32_t j : o) {
      EXPECT_GE(j, 0);
      EXPECT_LT(j, 50);
    }
    // With replacement: some objects come twice among 50 draws of 50.
    if (c.objects_drawn) {
      // Sorts a copy, since o itself is compared with other draws below.
      std::vector<std::int32_t> sorted = o;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_NE(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }
    tools::draw_replicate(c.what, 9, 5, o2, v2);
    // One side may differ alone: where only objects are drawn, v is the identity in both draws.
    EXPECT_TRUE(o2 != o || v2 != v);
    tools::draw_replicate(c.what, 10, 4, o2, v2);
    EXPECT_TRUE(o2 != o || v2 != v);
  }
  EXPECT_EQ(tools::parse_resample("variables"), Resample::variables);
  // An unknown name gives no value instead of falling back to one of the three.
  EXPECT_EQ(tools::parse_resample("sites"), std::nullopt);
}

TEST(BootstrapReplicates, TheSameValuesWhateverTheThreadsAndTheParts) {
  const Biplots points = random_biplots(5, 40, 12);
  const analysis::RunParameters p = parameters_of(points, 25);
  const RunArrays run(p, points);
  tools::BootstrapSettings settings;
  settings.what = Resample::both;
  // 23 divides by neither 3 nor 7, so the parts are of unequal size and an error in their sizes
  // shows.
  settings.replicates = 23;
  settings.threads = 1;
  // One thread and no parts make the reference; 5 ordinations give 10 pairs a replicate.
  const std::vector<float> one = tools::bootstrap_distances(p, run.arrays.coordinates, settings);
  ASSERT_EQ(one.size(), 23u * 10u);
  for (const int threads : {2, 8}) {
    settings.threads = threads;
    EXPECT_EQ(all_bits(tools::bootstrap_distances(p, run.arrays.coordinates, settings)), all_bits(one)) << threads;
  }
  // The threads stay at 8 from the loop above, so parts and threads are tried together against the
  // values of the single thread.
  for (const std::int64_t parts : {1, 3, 7}) {
    for (std::int64_t k = 0; k < parts; ++k) {
      const tools::Shard shard{k, parts};
      const std::vector<float> part = tools::bootstrap_distances(p, run.arrays.coordinates, settings, shard);
      ASSERT_EQ(part.size(), static_cast<std::size_t>(tools::shard_size(23, shard)) * 10u);
      for (std::size_t n = 0; n * 10 < part.size(); ++n) {
        // The n-th replicate of a part has a number r in the whole run, and its draw follows r,
        // not n. Counted from 1, it stands at (r - 1) * 10 in the reference: replicate 3 begins at
        // value 20.
        const auto r = static_cast<std::size_t>(tools::shard_replicate(shard, static_cast<std::int64_t>(n)));
        for (std::size_t pair = 0; pair < 10; ++pair) {
          ASSERT_EQ(testsupport::bits_of(part[n * 10 + pair]), testsupport::bits_of(one[(r - 1) * 10 + pair]))
              << tools::shard_text(shard);
        }
      }
    }
  }
}

TEST(BootstrapReplicates, IdenticalOrdinationsStayAtDistanceZero) {
  Biplots points = random_biplots(1, 15, 5);
  // Zero in each replicate holds only because one draw serves all ordinations. Were each
  // ordination drawn by itself, the copies would get different points and drift apart.
  points.push_back(points[0]);
  points.push_back(points[0]);
  const analysis::RunParameters p = parameters_of(points, 9);
  const RunArrays run(p, points);
  tools::BootstrapSettings settings;
  settings.what = Resample::both;
  settings.replicates = 50;
  for (const float d : tools::observed_distances(p, run.arrays.coordinates).raw) EXPECT_EQ(d, 0.0f);
  for (const float d : tools::bootstrap_distances(p, run.arrays.coordinates, settings)) EXPECT_EQ(d, 0.0f);
}

TEST(BootstrapReplicates, SettingsThatCannotBeUsedAreRefused) {
  // 2000 objects by 500 variables over 20 ordinations are the 20 million weights that the memory
  // cases below count on.
  const analysis::RunParameters p{5, 20, 2000, 500, 0};
  const std::uint64_t plenty = std::uint64_t{1} << 40;
  const tools::BootstrapSettings good;
  // An empty text means the settings can be used. This has to hold first: the cases below each
  // spoil one thing, and would prove little if the base were refused already.
  EXPECT_EQ(tools::bootstrap_settings_error(good, p, 999, plenty), "");
  struct Case {
    const char* name;
    tools::BootstrapSettings settings;
    analysis::RunParameters parameters;
    std::uint64_t memory;
    // Only a part of the message, so the wording around it may change.
    const char* message;
  };
  // Each call starts from a fresh copy of the good settings, so no change carries over into the
  // next case.
  const auto with = [&](auto change) {
    tools::BootstrapSettings s = good;
    change(s);
    return s;
  };
  // NaN has a case of its own because each ordered comparison with it is false: a test for level
  // <= 0 or level >= 1 would let it pass. In the memory cases, 2^40 replicates at 760 bytes are
  // far over the 2^40 bytes offered, and 64 threads at some 100 MiB need over 6 GiB where 4 are
  // given.
  const std::vector<Case> cases = {
      {"no replicate", with([](auto& s) { s.replicates = 0; }), p, plenty, "at least 1, not 0"},
      {"negative replicates", with([](auto& s) { s.replicates = -3; }), p, plenty, "at least 1, not -3"},
      {"level 0", with([](auto& s) { s.level = 0.0; }), p, plenty, "between 0 and 1"},
      {"level 1", with([](auto& s) { s.level = 1.0; }), p, plenty, "between 0 and 1"},
      {"level 95", with([](auto& s) { s.level = 95; }), p, plenty, "between 0 and 1"},
      {"level NaN", with([](auto& s) { s.level = std::nan(""); }), p, plenty, "between 0 and 1"},
      {"no thread", with([](auto& s) { s.threads = 0; }), p, plenty, "at least 1 thread"},
      {"one ordination", good, {5, 1, 2000, 500, 0}, plenty, "the run has 1 ordination"},
      {"no variable", good, {5, 20, 2000, 0, 0}, plenty, "no object-variable pairs"},
      // 190 pairs of 4 bytes each replicate; a thread's arrays of 20 million
      // weights and its scratch, some 100 MiB.
      {"too many for memory", with([](auto& s) { s.replicates = std::int64_t{1} << 40; }), p, plenty,
       "replicates need"},
      {"too many threads for memory", with([](auto& s) { s.threads = 64; }), p, std::uint64_t{4} << 30,
       "the arrays of 64 threads"},
  };
  for (const Case& c : cases) {
    // The number of replicates to hold is an argument beside the settings; here it is the case's
    // own, so the huge count reaches the memory check.
    const std::string error =
        tools::bootstrap_settings_error(c.settings, c.parameters, c.settings.replicates, c.memory);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
