// compute_pair_weights and the distance rows, bit for bit against the
// formulas computed in the test on a generated data set.

#include <gtest/gtest.h>

#include "analysis/analysis_fixture.h"
#include "analysis/distance_report.h"
#include "analysis/pair_weights.h"
#include "support/reference_analysis.h"
#include "textio/free_format_input.h"

namespace {

using namespace testsupport;

TEST(ReferenceCheck, WeightsAndDistancesBitForBit) {
  for (const std::int32_t option : {0, 1, 2}) {
    SCOPED_TRACE(option);
    const GeneratedRun g = generate_run(4, 5, 40, 30, option, 77u + static_cast<std::uint32_t>(option));
    const auto points =
        read_coordinates(g, [](const std::string& text) { return *textio::parse_real32(text); });
    const ReferenceResult expected = reference_analysis(points, g.objects, option);
    RunArrays run({g.dimensions, g.ordinations, g.objects, g.variables, option}, points);
    analysis::compute_pair_weights(run.parameters, run.counts, run.arrays);
    for (std::int32_t i = 1; i <= g.ordinations; ++i) {
      const std::vector<float> weights = run.weights(i);
      const auto& reference = expected.weights[static_cast<std::size_t>(i - 1)];
      ASSERT_EQ(weights.size(), reference.size());
      for (std::size_t p = 0; p < weights.size(); ++p) {
        ASSERT_EQ(bits_of(weights[p]), bits_of(reference[p])) << "ordination " << i << " pair " << p + 1;
      }
    }
    // The sums gathered while the weights were computed, and the same
    // distances computed afresh from the finished weights.
    const auto& d = run.arrays.distances;
    const auto expect_reference_distances = [&] {
      for (std::int32_t i = 1; i <= g.ordinations; ++i) {
        for (std::int32_t l = 1; l <= g.ordinations; ++l) {
          EXPECT_EQ(bits_of(d(i, l)), bits_of(expected.distances[static_cast<std::size_t>(i - 1)]
                                                                 [static_cast<std::size_t>(l - 1)]));
        }
      }
    };
    analysis::finish_distances(d);
    expect_reference_distances();
    analysis::compute_distances(run.arrays.pair_weights, d, run.counts.pair_count);
    expect_reference_distances();
  }
}

}  // namespace
