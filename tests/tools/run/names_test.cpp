// The names file: who is named, what is numbered, and the files refused.
#include "tools/run/names.h"

#include <gtest/gtest.h>

#include "support/in_process.h"
#include "tools/run/diagnostics.h"

namespace {

TEST(NamesFile, NamesWhatItNamesAndNumbersTheRest) {
  testsupport::TempDir dir;
  // Lines ending in CR LF and an empty line at the end are accepted, and the CR must not become
  // part of a name.
  dir.write_file("names.tsv",
                 "kind\tindex\tname\r\nordination\t2\tscale 0\r\nobject\t1\tAlabama\r\n"
                 "variable\t4\tRape\r\n\r\n");
  const tools::Names names = tools::read_names("names.tsv");
  EXPECT_EQ(names.ordination(2), "scale 0");
  // Without a name, the kind and its number stand in.
  EXPECT_EQ(names.ordination(1), "ordination 1");
  EXPECT_EQ(names.object(1), "Alabama");
  EXPECT_EQ(names.object(12), "object 12");
  EXPECT_EQ(names.variable(4), "Rape");
  EXPECT_EQ(names.variable(3), "variable 3");
  EXPECT_EQ(names.labelled(tools::Names::Kind::variable, 4), "variable 4 (Rape)");

  // One object named twice is refused, not settled by the first or last line. A missing file
  // throws the same InputError.
  dir.write_file("twice.tsv", "kind\tindex\tname\nobject\t1\tA\nobject\t1\tB\n");
  EXPECT_THROW((void)tools::read_names("twice.tsv"), tools::InputError);
  EXPECT_THROW((void)tools::read_names("missing.tsv"), tools::InputError);
}

}  // namespace
