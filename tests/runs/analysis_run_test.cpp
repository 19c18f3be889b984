// Whole runs of the program: the dialogue, the data file, Q.TXT, the report,
// the stop and the error reports, bytes compared exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/example_run.h"
#include "support/run_harness.h"

namespace {

using testsupport::crlf;
using testsupport::dialogue_prompts;
using testsupport::error_report;
using testsupport::example_answers;
using testsupport::example_data;
using testsupport::run_program;
using testsupport::RunResult;
using testsupport::RunSetup;

// The prompt for the name, and the eight records that ask for the numbers.
const std::vector<std::string> name_prompt(dialogue_prompts().begin(), dialogue_prompts().begin() + 1);
const std::vector<std::string> count_prompts(dialogue_prompts().begin() + 1, dialogue_prompts().end());

// The first record of Q.TXT: the 25-character name field after the opening blank.
std::string name_record(const std::string& line) {
  std::string field = line.substr(0, 25);
  field.resize(25, ' ');
  return " " + field;
}

std::string all_prompts() { return crlf(dialogue_prompts()); }

// The report for the given raw rows, constant and normalized rows.
std::string report(const std::vector<std::string>& rows, const std::string& constant,
                   const std::vector<std::string>& normalized) {
  std::vector<std::string> records = {" ", "  EUCLIDEAN DISTANCES BETWEEN BIPLOTS ", " "};
  records.insert(records.end(), rows.begin(), rows.end());
  records.insert(records.end(), {" ", "  NORMALIZING CONSTANT = " + constant, " ",
                                 "  NORMALIZED EUCLIDEAN DISTANCES BETWEEN BIPLOTS ", " "});
  records.insert(records.end(), normalized.begin(), normalized.end());
  records.push_back(" ");
  return crlf(records);
}

RunResult run_with(const std::string& answers, const std::string& data,
                   const std::string& data_name = "BIPLOTS.DAT") {
  return run_program(testsupport::setup_with({{data_name, data}}, answers));
}

TEST(AnalysisRun, TheTypicalRun) {
  const RunResult r = run_with(example_answers, example_data);
  EXPECT_EQ(r.out, all_prompts() + report({"   1  .000000  1.16538", "   2  1.16538  .000000"},
                                          "  4.00000",
                                          {"   1  .000000  .291344", "   2  .291344  .000000"}));
  EXPECT_EQ(r.err, " STOP  \n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.files.at("Q.TXT"), crlf({" BIPLOTS.DAT              ", "   2  4",
                                       "   .375000  .116673  .800000  .381838",
                                       "   .247487  .237171  .000000 -.447214"}));
  EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data) << "the data file is left as it was";
}

TEST(AnalysisRun, WeightingOptions) {
  const struct {
    const char* option;
    std::vector<std::string> weights;
    std::string distance, normalized;
  } cases[] = {
      {"1",
       {"   .450000  .276777  .800000  .453553", "   .408114  .269917  .000000 -.447214"},
       "1.20548", ".301370"},
      {"2",
       {"   .135000  .108388  .280000  .196777", "   .195711  .126612  .000000 -.211803"},
       ".499355", ".124839"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const RunResult r = run_with(std::string("BIPLOTS.DAT\n2\n2\n2\n2\n") + c.option + "\n", example_data);
    EXPECT_EQ(r.files.at("Q.TXT"),
              crlf({" BIPLOTS.DAT              ", "   2  4", c.weights[0], c.weights[1]}));
    EXPECT_EQ(r.out, all_prompts() + report({"   1  .000000  " + c.distance, "   2  " + c.distance + "  .000000"},
                                            "  4.00000",
                                            {"   1  .000000  " + c.normalized,
                                             "   2  " + c.normalized + "  .000000"}));
    EXPECT_EQ(r.exit_status, 0);
  }
}

TEST(AnalysisRun, NaNAndInfiniteInputsReachTheFileAndTheReport) {
  // Ordination 1 has a zero object point; ordination 2 a coordinate whose
  // square overflows.
  const RunResult r = run_with("d\n2\n2\n2\n1\n0\n",
                               "0 0\n1 1\n1 0\n"
                               "1E30 0\n0 1\n0 1\n",
                               "d");
  EXPECT_EQ(r.files.at("Q.TXT"), crlf({name_record("d"), "   2  2", "  -NaN  .707107",
                                       "  -NaN  .500000"}));
  EXPECT_EQ(r.out, all_prompts() + report({"   1  .000000 -NaN", "   2 -NaN  .000000"}, "  2.82843",
                                          {"   1  .000000 -NaN", "   2 -NaN  .000000"}));
}

TEST(AnalysisRun, ZeroAndNegativeCounts) {
  const struct {
    const char* label;
    std::string answers;
    std::string data;
    std::vector<std::string> q_records;
    std::vector<std::string> rows, normalized;
    std::string constant;
  } cases[] = {
      {"no ordinations", "d\n2\n0\n2\n2\n0\n", "", {name_record("d"), "   0  4"}, {}, {}, "  4.00000"},
      {"negative ordinations", "d\n2\n-3\n2\n2\n0\n", "", {name_record("d"), "  -3  4"}, {}, {}, "  4.00000"},
      {"one ordination", "d\n2\n1\n2\n2\n0\n", example_data,
       {name_record("d"), "   1  4", "   .375000  .116673  .800000  .381838"},
       {"   1  .000000"}, {"   1  .000000"}, "  4.00000"},
      {"no objects", "d\n2\n2\n0\n2\n0\n", "1 0\n0 2\n3 4\n1 1\n",
       {name_record("d"), "   2  0", " ", " "},
       {"   1  .000000  .000000", "   2  .000000  .000000"},
       {"   1 -NaN -NaN", "   2 -NaN -NaN"}, "  .000000"},
      {"negative variables", "d\n2\n1\n3\n-1\n0\n", "1 0\n0 2\n",
       {name_record("d"), "   1 -3", " "}, {"   1  .000000"}, {"   1 -NaN"}, " -NaN"},
      {"objects and variables negative", "d\n2\n1\n-2\n-3\n0\n", "",
       {name_record("d"), "   1  6", "   .000000  .000000  .000000  .000000  .000000  .000000"},
       {"   1  .000000"}, {"   1  .000000"}, "  4.89898"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult r = run_with(c.answers, c.data, "d");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, " STOP  \n");
    EXPECT_EQ(r.files.at("Q.TXT"), crlf(c.q_records));
    EXPECT_EQ(r.out, all_prompts() + report(c.rows, c.constant, c.normalized));
  }
}

TEST(AnalysisRun, DataFileLayouts) {
  const std::string q_head = name_record("d") + "\r\n   1  1\r\n";
  const struct {
    const char* label;
    std::string answers, data, weights;
  } cases[] = {
      {"a point over two lines", "d\n3\n1\n1\n1\n0\n", "1 2\n2\n1 2 2\n", "   1.00000"},
      {"surplus values ignored", "d\n2\n1\n1\n1\n0\n", "1 0 99 99\n1 0 7\n", "   1.00000"},
      {"CR LF, tabs and a last line without LF", "d\n2\n1\n1\n1\n0\n", "\t0\t1\r\n0 -1\r\nunused",
       "  -1.00000"},
      {"no dimensions take one line per point", "d\n0\n1\n1\n1\n0\n", "anything\nat all\n", "  -NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult r = run_with(c.answers, c.data, "d");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.files.at("Q.TXT"), q_head + c.weights + "\r\n");
    EXPECT_EQ(r.files.at("d"), c.data);
  }
}

TEST(AnalysisRun, TheDataFileName) {
  {
    SCOPED_TRACE("longer than 25 characters");
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const RunResult r = run_with(name + "Z.DAT\n2\n1\n1\n1\n0\n", "1 0\n1 0\n", name);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.files.at("Q.TXT").substr(0, 28), " " + name + "\r\n");
    EXPECT_EQ(r.files.count(name + "Z.DAT"), 0u);
  }
  {
    SCOPED_TRACE("blanks around it");
    const RunResult r = run_with("   my data  \n2\n1\n1\n1\n0\n", "1 0\n1 0\n", "my data");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.files.at("Q.TXT").substr(0, 28), name_record("   my data  ") + "\r\n");
    EXPECT_EQ(r.files.size(), 2u) << "no other file is created";
  }
}

TEST(AnalysisRun, FailuresEndTheRunWithTheirReport) {
  const struct {
    const char* label;
    std::string answers;
    std::string expected_out;
    std::string expected_err;
  } cases[] = {
      {"a blank name", "   \n2\n", crlf(name_prompt),
       error_report("FORTRAN Runtime Error:", "Bad file specification", "OPEN(UNIT=1")},
      {"a name in a missing directory", "no/such/dir\n", crlf(name_prompt),
       error_report("System Error:", "No such file or directory", "OPEN(UNIT=1")},
      {"a bad integer answer", "BIPLOTS.DAT\n3.0\n", crlf(name_prompt) + crlf({count_prompts[0]}),
       error_report("FORTRAN Runtime Error:", "Illegal character in numeric input", "READ(UNIT=*")},
      {"the end of console input", "BIPLOTS.DAT\n2\n2\n", crlf(name_prompt) + crlf({count_prompts[0], count_prompts[1], count_prompts[2]}),
       error_report("FORTRAN Runtime Error:", "Attempt to read past end of file", "READ(UNIT=*")},
      {"no input at all", "", crlf(name_prompt),
       error_report("FORTRAN Runtime Error:", "Attempt to read past end of file", "READ(UNIT=*")},
      {"a data file that ends early", "BIPLOTS.DAT\n2\n3\n2\n2\n0\n", all_prompts(),
       error_report("FORTRAN Runtime Error:", "Attempt to read past end of file", "READ(UNIT=1")},
      {"more values wanted than the file holds", "BIPLOTS.DAT\n3\n2\n2\n2\n0\n", all_prompts(),
       error_report("FORTRAN Runtime Error:", "Attempt to read past end of file", "READ(UNIT=1")},
      {"counts that overflow", "BIPLOTS.DAT\n2\n2\n65536\n65536\n0\n", all_prompts(),
       error_report("FORTRAN Runtime Error:", "Buffer allocation failed", "REWIND(UNIT=*")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunSetup setup;
    setup.files["BIPLOTS.DAT"] = example_data;
    setup.files["Q.TXT"] = "an older Q.TXT\n";
    setup.input = c.answers;
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.out, c.expected_out);
    EXPECT_EQ(r.err, c.expected_err);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.files.at("Q.TXT"), "an older Q.TXT\n") << "Q.TXT is not touched";
    EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data);
  }
}

TEST(AnalysisRun, IllegalCharacterInACoordinate) {
  const RunResult r = run_with("d\n2\n1\n1\n1\n0\n", "1 0\n1 x\n", "d");
  EXPECT_EQ(r.err, error_report("FORTRAN Runtime Error:", "Illegal character in numeric input",
                                "READ(UNIT=1"));
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(r.files.count("Q.TXT"), 0u);
}

TEST(AnalysisRun, AMissingDataFileIsCreatedEmptyAndEndsTheRun) {
  RunSetup setup;
  setup.files["Q.TXT"] = "kept\n";
  setup.input = "MISSING.DAT\n2\n2\n2\n2\n0\n";
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.out, all_prompts());
  EXPECT_EQ(r.err, error_report("FORTRAN Runtime Error:", "Attempt to read past end of file",
                                "READ(UNIT=1"));
  EXPECT_EQ(r.exit_status, 255);
  EXPECT_EQ(r.files.at("MISSING.DAT"), "");
  EXPECT_EQ(r.files.at("Q.TXT"), "kept\n");
}

TEST(AnalysisRun, AnOlderLongerQTxtIsCutToTheNewContents) {
  RunSetup setup;
  setup.files["BIPLOTS.DAT"] = example_data;
  setup.files["Q.TXT"] = std::string(20000, 'x') + "\n";
  setup.input = example_answers;
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.files.at("Q.TXT"), crlf({" BIPLOTS.DAT              ", "   2  4",
                                       "   .375000  .116673  .800000  .381838",
                                       "   .247487  .237171  .000000 -.447214"}));
}

TEST(AnalysisRun, AnswersInFreeFormat) {
  // Blank lines passed over, values after the first discarded, a repeat
  // count, a null answer leaving 0.
  const RunResult r = run_with("BIPLOTS.DAT\n\n   2  9\n2,7\n1*2\n +2\n,\n", example_data);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.files.at("Q.TXT"), crlf({" BIPLOTS.DAT              ", "   2  4",
                                       "   .375000  .116673  .800000  .381838",
                                       "   .247487  .237171  .000000 -.447214"}));
}

}  // namespace

namespace {

// The console takes a line at a time: at most 254 characters of it, and a
// last line without a line end still counts.
TEST(AnalysisRun, ConsoleLinesAsTheConsoleTakesThem) {
  const std::string q = crlf({name_record("BIPLOTS.DAT"), "   2  4",
                              "   .375000  .116673  .800000  .381838",
                              "   .247487  .237171  .000000 -.447214"});
  const struct {
    const char* label;
    std::string answers;
  } cases[] = {
      // The 7 stands past the 254th character: the line is blanks, passed
      // over, and the answer comes from the next line.
      {"a long line is cut", "BIPLOTS.DAT\n2\n2\n" + std::string(254, ' ') + "7\n2\n2\n0\n"},
      {"the last answer without a line end", "BIPLOTS.DAT\n2\n2\n2\n2\n0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult r = run_with(c.answers, example_data);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.files.at("Q.TXT"), q);
  }
}

}  // namespace
