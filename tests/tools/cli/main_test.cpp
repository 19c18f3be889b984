// The command itself: help, version, and a verb that is not there or not
// given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_harness.h"

namespace {

// Runs the built program with just these arguments: no files are put in the setup, so a case here
// can pass only on help, version or usage text, not on a run.
testsupport::RunResult run_tool(std::vector<std::string> arguments) {
  testsupport::RunSetup setup;
  setup.command_prefix = {};
  setup.program = BIPLOT_TOOLS_PATH;
  setup.arguments = std::move(arguments);
  return testsupport::run_program(setup);
}

TEST(ToolCommand, HelpVersionAndUsageErrors) {
  // An empty `err` means standard error is not compared, so a case without one, such as a lone
  // `check`, pins the status but not the message. An empty `in_out` asks nothing of standard
  // output.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string in_out;
    std::string err = {};  // standard error, whole
  };
  // Compared byte for byte as the tail of each usage message, so a verb added, renamed or
  // reordered in the program has to be changed here too.
  const std::string verbs = "verbs: bootstrap, check, explain, merge, permute, plot, relate, report\n";
  const Case cases[] = {
      {{"--help"}, 0, "check"},
      {{"--version"}, 0, "biplot-tools "},
      {{"check", "--help"}, 0, "ANSWERS"},
      {{}, 2, "", "biplot-tools: no verb given; " + verbs},
      {{"frobnicate"}, 2, "", "biplot-tools: unknown verb 'frobnicate'; " + verbs},
      {{"frobnicate", "answers.txt"}, 2, "", "biplot-tools: unknown verb 'frobnicate'; " + verbs},
      {{"Check"}, 2, "", "biplot-tools: unknown verb 'Check'; " + verbs},
      {{"check"}, 2, ""},
  };
  for (const Case& c : cases) {
    const auto result = run_tool(c.arguments);
    EXPECT_EQ(result.exit_status, c.status) << testing::PrintToString(c.arguments) << result.err;
    // `find` of an empty string gives 0, not npos, so the usage-error cases pass this line
    // whatever was printed.
    EXPECT_NE(result.out.find(c.in_out), std::string::npos) << result.out;
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err);
    }
  }
}

// The help of every verb in the words of its manual page: a file is FILE, a
// number N, a choice its values, a range "1 to 4096"; never the option
// parser's own type names, and the same words for the same argument.
TEST(ToolCommand, HelpSpeaksInWordsPeopleUse) {
  struct Case {
    const char* verb;
    std::vector<std::string> lines;  // parts of the help that must be there
  };
  // The blanks belong to the expectations. Two in front hold the indent, and one behind ends the
  // word, so "  --top N " would not be met by "--top NUMBER". "(default 999" is left open where
  // more words may follow before the parenthesis.
  const Case cases[] = {
      {"check", {"  ANSWERS FILE ", "  --names FILE "}},
      {"explain",
       {"  ANSWERS FILE ", "  A N|NAME ", "  B N|NAME ", "  --names FILE ", "  --top N ",
        "1 to 2147483647 (default 10)", "  -o,--output FILE "}},
      {"plot",
       {"  ANSWERS FILE ", "  --names FILE ", "  -o,--output FILE ",
        "  --linkage average|complete|single", "(default average)", "  --support N|FILE "}},
      {"permute",
       {"  ANSWERS FILE ", "  --names FILE ", "  --permutations N ",
        "1 to 1099511627776 (default 999)", "  --seed N ", "0 to 18446744073709551615 (default 1)",
        "  --permute objects|variables|both", "  --threads N ", "1 to 4096", "  --shard K/N ",
        "  -o,--output FILE "}},
      {"relate",
       {"  ANSWERS FILE ", "  --names FILE ", "  --permutations N ", "0 to 1099511627776 (default 999",
        "  --seed N ", "0 to 18446744073709551615 (default 1)", "  --threads N ", "1 to 4096", "  --tsv ",
        "  --digits N ", "1 to 17 (default 4)", "  --shard K/N ", "  -o,--output FILE "}},
      {"bootstrap",
       {"  ANSWERS FILE ", "  --names FILE ", "  --replicates N ", "1 to 1099511627776 (default 999)",
        "  --seed N ", "0 to 18446744073709551615 (default 1)", "  --threads N ", "  --level L ",
        "(default 0.95)", "  --resample objects|variables|both", "(default objects)",
        "  --linkage average|complete|single", "(default average)", "  --tsv ", "  --digits N ",
        "  --shard K/N ", "  -o,--output FILE "}},
      {"merge", {"  PART FILE... ", "  --tsv ", "  --digits N ", "  -o,--output FILE "}},
      {"report",
       {"  ANSWERS FILE ", "  --names FILE ", "  -o,--output FILE ", "  --permutations N ",
        "0 to 1099511627776 (default 999", "  --replicates N ", "  --seed N ",
        "0 to 18446744073709551615 (default 1)", "  --linkage average|complete|single", "(default average)",
        "  --top N ", "1 to 2147483647 (default 10)", "  --threads N ", "  --digits N ", "1 to 17 (default 4)"}},
  };
  for (const Case& c : cases) {
    // The messages below name the missing text but not the verb, which this adds to each failure.
    SCOPED_TRACE(c.verb);
    const auto help = run_tool({c.verb, "--help"});
    // Ends the whole test, since searching the output of a failed call would only bury the cause
    // under failures for missing lines.
    ASSERT_EQ(help.exit_status, 0);
    for (const std::string& line : c.lines) {
      EXPECT_NE(help.out.find(line), std::string::npos) << line << "\nin\n" << help.out;
    }
    // Matched anywhere and by case, also inside longer words: a help text with "PRINT" in capitals
    // would fail on "INT". An option typed "UINT" is reported twice, as it contains "INT" as well.
    for (const char* jargon : {"TEXT", "UINT", "INT", "REQUIRED", "NONNEGATIVE", ":{", " in ["}) {
      EXPECT_EQ(help.out.find(jargon), std::string::npos) << jargon << "\nin\n" << help.out;
    }
  }
  // Only the words are looked at here; the status of the top-level help is checked in the test
  // above.
  const auto top = run_tool({"--help"});
  EXPECT_NE(top.out.find("Usage: biplot-tools [OPTIONS] VERB"), std::string::npos) << top.out;
  EXPECT_NE(top.out.find("Verbs:"), std::string::npos) << top.out;
}

}  // namespace
