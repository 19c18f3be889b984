// Runs in a hostile environment: closed standard streams, a file-size limit,
// FIFOs and pipes for the data file and Q.TXT, two runs in one folder. Each
// run ends with the stop record and status 0 or with the three-line report
// and status 255; the data file is never changed; Q.TXT is absent, the old
// file untouched, the start of the expected one, or the expected one.
// Wherever a run could hang, it has a timeout, so that a hang fails the test.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_harness.h"

namespace {

using testsupport::run_program;
using testsupport::RunResult;
using testsupport::RunSetup;

const std::string example_data = "1 0\n0 2\n3 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n";

struct Scenario {
  std::string data;
  std::string answers;  // naming the data file "d"
};

Scenario example() { return {example_data, "d\n2\n2\n2\n2\n0\n"}; }

RunSetup setup_for(const Scenario& s) {
  RunSetup setup;
  setup.files["d"] = s.data;
  setup.input = s.answers;
  return setup;
}

// The run in a plain environment: what every other run is compared with.
RunResult plain_run(const Scenario& s) {
  const RunResult r = run_program(setup_for(s));
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return r;
}

std::string system_error(const std::string& message, const std::string& statement) {
  return "? System Error:\n? " + message + "\n? " + statement + ",...\n";
}

// Long texts compared without printing them: their lengths, and where they
// part.
testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                     << " are expected, different from offset " << at;
}

TEST(EnvironmentRun, ClosedStandardStreams) {
  // Lines the run never reads take the data file past its first block, where
  // the file position stands when the run ends.
  Scenario three_blocks = example();
  for (int i = 0; three_blocks.data.size() < 20000; ++i) three_blocks.data += "9 9 never read\n";
  Scenario too_short = example();
  too_short.answers = "d\n2\n3\n2\n2\n0\n";
  const RunResult plain = plain_run(example());
  const RunResult plain_long = plain_run(three_blocks);

  const struct {
    const char* label;
    Scenario scenario;
    std::vector<int> closed;
    int exit_status;
    std::string err;
    const RunResult* plain;  // the Q.TXT and report expected, or none
  } cases[] = {
      {"standard error closed", example(), {2}, 0, "", &plain},
      {"standard error closed, a data file of three blocks", three_blocks, {2}, 0, "", &plain_long},
      {"standard error closed, a failed run", too_short, {2}, 255, "", nullptr},
      {"standard output closed", example(), {1}, 255,
       system_error("Bad file descriptor", "WRITE(UNIT=*"), nullptr},
      {"standard output and error closed", example(), {1, 2}, 255, "", nullptr},
      {"standard input closed", example(), {0}, 255,
       "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=*,...\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunSetup setup = setup_for(c.scenario);
    setup.closed_streams = c.closed;
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(same_bytes(r.files.at("d"), c.scenario.data)) << "the data file is unchanged";
    if (c.plain != nullptr) {
      EXPECT_TRUE(same_bytes(r.files.at("Q.TXT"), c.plain->files.at("Q.TXT")));
      EXPECT_TRUE(same_bytes(r.out, c.plain->out));
    } else {
      EXPECT_EQ(r.files.count("Q.TXT"), 0u);
    }
  }
}

}  // namespace
