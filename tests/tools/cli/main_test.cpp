// The command itself: help, version, and a verb that is not there.
#include <gtest/gtest.h>

#include <string>

#include "support/run_harness.h"

namespace {

testsupport::RunResult run_tool(std::vector<std::string> arguments) {
  testsupport::RunSetup setup;
  setup.command_prefix = {};
  setup.program = BIPLOT_TOOLS_PATH;
  setup.arguments = std::move(arguments);
  return testsupport::run_program(setup);
}

TEST(ToolCommand, HelpVersionAndUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string in_out;
  };
  const Case cases[] = {
      {{"--help"}, 0, "check"},
      {{"--version"}, 0, "biplot-tools "},
      {{"check", "--help"}, 0, "ANSWERS"},
      {{}, 2, ""},
      {{"no-such-verb"}, 2, ""},
      {{"check"}, 2, ""},
  };
  for (const Case& c : cases) {
    const auto result = run_tool(c.arguments);
    EXPECT_EQ(result.exit_status, c.status) << testing::PrintToString(c.arguments) << result.err;
    EXPECT_NE(result.out.find(c.in_out), std::string::npos) << result.out;
  }
}

}  // namespace
