// The built program as a whole: streams, exit status and files.

#include <gtest/gtest.h>

#include "support/run_harness.h"

namespace {

using testsupport::run_program;
using testsupport::RunSpec;

TEST(ProgramRun, StopsWithTheStopRecord) {
  RunSpec spec;
  const auto result = run_program(spec);
  EXPECT_EQ(result.err, " STOP  \n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
