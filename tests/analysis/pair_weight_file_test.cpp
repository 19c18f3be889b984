// The pair-weight file: every record as the weights give it, however many
// rows are read ahead of the one written.

#include "analysis/pair_weight_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.h"
#include "analysis/pair_weights.h"
#include "support/in_process.h"
#include "support/records.h"
#include "support/reference_analysis.h"
#include "textio/free_format_input.h"
#include "textio/units.h"

namespace {

using namespace testsupport;

// Q.TXT as its layout says: the name, the counts, one record per ordination.
std::string expected_file(const char (&name)[analysis::data_file_name_length], const RunArrays& run) {
  std::string q = " " + std::string(name, analysis::data_file_name_length) + "\r\n ";
  q += int_item(run.parameters.ordination_count) + int_item(run.counts.pair_count) + "\r\n";
  for (std::int32_t i = 1; i <= run.parameters.ordination_count; ++i) {
    q += " ";
    for (const float w : run.weights(i)) q += real_item(w);
    q += "\r\n";
  }
  return q;
}

TEST(PairWeightFile, EveryRowWhateverTheRowsReadAhead) {
  const GeneratedRun g = generate_run(3, 7, 60, 40, 0, 99u);
  const Biplots points =
      read_coordinates(g, [](const std::string& text) { return *textio::parse_real32(text); });
  RunArrays run({g.dimensions, g.ordinations, g.objects, g.variables, 0}, points);
  ASSERT_TRUE(analysis::compute_pair_weights(run.parameters, run.counts, run.arrays));
  char name[analysis::data_file_name_length];
  std::memset(name, ' ', sizeof name);
  std::memcpy(name, "gen.dat", 7);
  const std::string expected = expected_file(name, run);

  const std::size_t row_bytes = static_cast<std::size_t>(run.counts.pair_count) * sizeof(float);
  const struct {
    const char* label;
    std::size_t limit;
  } cases[] = {
      {"no row ahead: each row from the matrix", 0},
      {"one row ahead: pairs of rows", row_bytes},
      {"two rows ahead: the last group of one", 2 * row_bytes + row_bytes / 2},
      {"all later rows ahead of the first", analysis::pair_weight_rows_ahead_limit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    FakeConsole console;
    analysis::write_pair_weight_file(name, run.parameters, run.counts, run.arrays.pair_weights, c.limit);
    EXPECT_EQ(dir.read_file("Q.TXT"), expected);
  }
}

// Counts without pairs still give one record per ordination, its opening
// blank alone.
TEST(PairWeightFile, OrdinationsWithoutPairsGiveBlankRecords) {
  RunArrays run({2, 3, 0, 4, 0}, Biplots{});
  char name[analysis::data_file_name_length];
  std::memset(name, ' ', sizeof name);
  TempDir dir;
  FakeConsole console;
  analysis::write_pair_weight_file(name, run.parameters, run.counts, run.arrays.pair_weights);
  EXPECT_EQ(dir.read_file("Q.TXT"), " " + std::string(25, ' ') + "\r\n   3  0\r\n \r\n \r\n \r\n");
}

}  // namespace
