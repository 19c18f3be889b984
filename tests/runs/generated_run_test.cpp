// A larger generated run checked against the formulas computed in the test.

#include <gtest/gtest.h>

#include "support/records.h"
#include "support/reference_analysis.h"
#include "support/run_harness.h"
#include "textio/free_format_input.h"

namespace {

using namespace testsupport;

TEST(GeneratedRun, FileAndReportMatchTheFormulas) {
  for (const std::int32_t option : {0, 1, 2}) {
    SCOPED_TRACE(option);
    const GeneratedRun g = generate_run(4, 5, 40, 30, option, 2024u + static_cast<std::uint32_t>(option));
    const auto coordinates =
        read_coordinates(g, [](const std::string& text) { return *textio::parse_real32(text); });
    const ReferenceResult expected = reference_analysis(coordinates, g.objects, option);

    std::string q = " gen.dat                  \r\n ";
    q.append(int_item(g.ordinations));
    q.append(int_item(g.objects * g.variables));
    q.append("\r\n");
    for (const auto& weights : expected.weights) {
      q += " ";
      for (const float w : weights) q += real_item(w);
      q += "\r\n";
    }
    std::string report = " \r\n  EUCLIDEAN DISTANCES BETWEEN BIPLOTS \r\n \r\n";
    for (std::int32_t i = 0; i < g.ordinations; ++i) {
      report += ' ';
      report += int_item(i + 1);
      for (const float d : expected.distances[static_cast<std::size_t>(i)]) report += real_item(d);
      report += "\r\n";
    }
    report.append(" \r\n  NORMALIZING CONSTANT = ");
    report.append(real_item(expected.constant));
    report.append("\r\n \r\n  NORMALIZED EUCLIDEAN DISTANCES BETWEEN BIPLOTS \r\n \r\n");
    for (std::int32_t i = 0; i < g.ordinations; ++i) {
      report += ' ';
      report += int_item(i + 1);
      for (const float d : expected.normalized[static_cast<std::size_t>(i)]) report += real_item(d);
      report += "\r\n";
    }
    report += " \r\n";

    RunSetup setup;
    setup.files["gen.dat"] = g.data;
    setup.input = "gen.dat\n4\n5\n40\n30\n" + std::to_string(option) + "\n";
    const RunResult r = run_program(setup);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.files.at("Q.TXT"), q);
    const std::size_t report_start = r.out.find(" \r\n  EUCLIDEAN");
    ASSERT_NE(report_start, std::string::npos);
    EXPECT_EQ(r.out.substr(report_start), report);
  }
}

}  // namespace
