// The operator dialogue in process: the prompts, the answers in their
// fields, the data file opened on unit 1 before any count is asked.

#include "analysis/dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "support/example_run.h"
#include "support/failed_run.h"
#include "support/in_process.h"
#include "textio/units.h"

namespace {

using testsupport::crlf;
using testsupport::dialogue_prompts;

struct Dialogue {
  char name[analysis::data_file_name_length];
  analysis::RunParameters parameters{7, 7, 7, 7, 7};  // 7: not yet answered
  Dialogue() { std::fill(std::begin(name), std::end(name), ' '); }
  void hold() { analysis::hold_dialogue(name, parameters); }
};

TEST(Dialogue, AnswersFillTheirFieldsInOrder) {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  console.set_input("  my.dat\n3\n4\n5\n6\n1\n");
  Dialogue d;
  d.hold();
  EXPECT_EQ(std::string(d.name, sizeof d.name), "  my.dat" + std::string(17, ' '));
  EXPECT_EQ(d.parameters.dimension_count, 3);
  EXPECT_EQ(d.parameters.ordination_count, 4);
  EXPECT_EQ(d.parameters.object_count, 5);
  EXPECT_EQ(d.parameters.variable_count, 6);
  EXPECT_EQ(d.parameters.weighting_option, 1);
  EXPECT_EQ(console.out, crlf(dialogue_prompts()));
  EXPECT_NE(textio::lookup_unit(1), nullptr) << "unit 1 stays open for the data";
  EXPECT_TRUE(dir.exists("my.dat")) << "a missing data file is created";
}

TEST(Dialogue, AnAnswerWithoutAValueLeavesItsField) {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  console.set_input("my.dat\n,\n2\n/\n2\n,\n");
  Dialogue d;
  d.hold();
  EXPECT_EQ(d.parameters.dimension_count, 7);
  EXPECT_EQ(d.parameters.ordination_count, 2);
  EXPECT_EQ(d.parameters.object_count, 7);
  EXPECT_EQ(d.parameters.variable_count, 2);
  EXPECT_EQ(d.parameters.weighting_option, 7);
}

TEST(Dialogue, ANameThatCannotBeOpenedEndsItBeforeTheFirstCount) {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  console.set_input("   \n2\n2\n2\n2\n0\n");
  Dialogue d;
  EXPECT_EQ(testsupport::report_of_failed_run(console, [&] { d.hold(); }),
            "? FORTRAN Runtime Error:\n? Bad file specification\n? OPEN(UNIT=1,...\n");
  EXPECT_EQ(console.out, crlf({dialogue_prompts()[0]}));
  EXPECT_EQ(d.parameters.dimension_count, 7);
}

}  // namespace
