// biplot-tools check end to end: every kind of finding on real files, with
// its exit status, its message and its place; and check writes nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/example_run.h"
#include "support/run_harness.h"

namespace {

using testsupport::RunResult;
using testsupport::RunSetup;

// Two ordinations of two objects and two variables in two dimensions.
const std::string& biplots = testsupport::example_data;
// One answer to a line, in the order the dialogue asks: data file name, dimensions, ordinations,
// objects, variables, weighting option. These ask for 2 x (2 + 2) = 8 points of 2 values each, the
// size that the expected messages below are worked out from.
const std::string answers = "b.dat\n2\n2\n2\n2\n0\n";

// One row of a test table. The rows are filled by position, so the order of the fields matters: a
// new field put anywhere but last shifts the values of the rows that reach past it. The defaults
// let a row stop after its lines; a row that sets a later field must spell out those before it,
// with {} for the ones it leaves empty.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;  // answers.txt among them, unless given by stdin
  int status;
  // Each is compared with whole lines, so a text that is only part of an output line does not
  // match. Neither their order nor further lines in the output matter.
  std::vector<std::string> lines;  // lines standard output must hold
  std::vector<std::string> arguments = {"check", "answers.txt"};
  std::vector<std::string> setup_commands = {};
  std::string input = {};
  // A part of the text is enough. Left empty, it demands that standard error be empty too.
  std::string err = {};  // what standard error must hold
  // Searched for as substrings, unlike the expected lines, so a fragment of a message is enough to
  // rule that message out.
  std::vector<std::string> absent = {};  // texts standard output must not hold
};

// The lines of a text.
std::vector<std::string> split_lines(const std::string& text) {
  // A line end closes a line and does not start another: "a\nb\n" gives a and b, with no empty
  // third line, and so does "a\nb". Blank lines inside the text are kept as empty strings.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // Without this, end + 1 would wrap round to 0 on a last line that has no line end, and the
    // loop would start over for ever.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The first count lines, each with its line end. A text with fewer lines comes back whole, and a
// count of 0 gives an empty string.
std::string first_lines_of(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at != std::string::npos; ++n) {
    at = text.find('\n', at);
    // Steps past the line end, so that the cut keeps it and the next search finds the following
    // one. When none was found, at must stay npos: adding 1 would make it 0 and the search would
    // begin again at the top.
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

// Runs the program once for a row and holds the result against every field of it. The checks are
// EXPECTs, so one run reports all its mismatches together; the single ASSERT is there because the
// line after it needs what it tests.
void expect_case(const Case& c) {
  // The tables call this from one place in a loop, so the source line of a failure does not tell
  // the rows apart; the name does.
  SCOPED_TRACE(c.name);
  RunSetup setup;
  setup.program = BIPLOT_TOOLS_PATH;
  setup.files = c.files;
  setup.arguments = c.arguments;
  setup.setup_commands = c.setup_commands;
  setup.input = c.input;
  const RunResult result = testsupport::run_program(setup);
  EXPECT_EQ(result.exit_status, c.status) << result.out << result.err;
  const std::vector<std::string> out = split_lines(result.out);
  for (const std::string& line : c.lines) {
    // Equality with a whole line, in any position. The whole output is printed on failure, since
    // the usual cause is a line that differs in a few characters.
    EXPECT_NE(std::find(out.begin(), out.end(), line), out.end())
        << "no line\n  " << line << "\nin\n" << result.out;
  }
  for (const std::string& text : c.absent) {
    EXPECT_EQ(result.out.find(text), std::string::npos) << "\n  " << text << "\nin\n" << result.out;
  }
  // A row that names no error text is still checked: anything at all on standard error fails it.
  if (c.err.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  // Nothing written, nothing created.
  for (const auto& [name, bytes] : result.files) {
    // Each file the run hands back must be one the row supplied, with the same bytes. This is also
    // what shows that a data file reported as missing was not created.
    const auto given = c.files.find(name);
    // Must be an ASSERT: given is dereferenced next, which is undefined when the name was not
    // found.
    ASSERT_NE(given, c.files.end()) << name << " was created";
    EXPECT_EQ(bytes, given->second) << name << " was changed";
  }
}

// The usual pair of files. The data always go in as b.dat, even when answer_text names another
// file; the rows about a missing file, a folder or a directory rely on that difference.
std::map<std::string, std::string> run_files(std::string data, std::string answer_text = answers) {
  return {{"b.dat", std::move(data)}, {"answers.txt", std::move(answer_text)}};
}

// Status 0 means no errors: notes and warnings leave it at 0, as the rows with surplus numbers,
// option 7 and a foreign names file show.
TEST(CheckCommand, RunsThatFit) {
  const Case cases[] = {
      {"the example run",
       run_files(biplots),
       0,
       {"answers.txt:1:1: note: biplot-compare opens the data file 'b.dat'",
        "answers.txt:2:1: note: 2 dimensions, 2 ordinations, 2 objects, 2 variables; weighting "
        "option 0 (vector length squared)",
        "b.dat: note: biplot-compare reads 2 ordinations of 4 points (2 objects, then 2 "
        "variables), 2 values each (16 values), every point from a new line",
        "check: b.dat fits its answers: biplot-compare reads all 8 points and gives finite "
        "distances"}},
      {"answers from standard input, in the reader's other forms",
       {{"b.dat", biplots}},
       0,
       {"<stdin>:1:1: note: biplot-compare opens the data file 'b.dat'",
        "<stdin>:3:3: note: 2 dimensions, 2 ordinations, 2 objects, 2 variables; weighting "
        "option 1 (vector length not squared)"},
       {"check", "-"},
       {},
       "  b.dat   \n\n  2 junk\n2,9\n1*2\n\t2\n+1/\n"},
      {"surplus numbers on a point's line, blank lines, CR LF and an existing Q.TXT",
       {{"b.dat", "1 0 5 6\r\n0 2\r\n\r\n3 4\r\n1 1 note\r\n1 1\r\n2 0\r\n0 1\r\n-1 2\r\n\r\n"},
        {"answers.txt", answers},
        {"Q.TXT", "old\n"}},
       0,
       {"b.dat:1:5: warning: numbers follow the last value of a point on 1 line (the first "
        "here, 2 numbers): biplot-compare passes over the rest of a point's last line",
        "Q.TXT: note: exists here: the run will overwrite it",
        "check: b.dat fits its answers: biplot-compare reads all 8 points and gives finite "
        "distances (1 warning)"}},
      {"another weighting option",
       run_files(biplots, "b.dat\n2\n2\n2\n2\n7\n"),
       0,
       {"answers.txt:6:1: warning: weighting option 7 is neither 0 (vector length squared) nor 1 "
        "(vector length not squared): biplot-compare then divides each length by the largest "
        "squared length of its kind, which gives weights that depend on the units and may "
        "exceed 1"}},
      {"a names file of another run",
       {{"b.dat", biplots},
        {"answers.txt", answers},
        {"names.tsv", "kind\tindex\tname\nvariable\t3\tUrbanPop\nobject\t2\tAlaska\n"}},
       0,
       {"names.tsv: warning: names variable 3, but the answers give 2 variables: the names or the "
        "counts are not those of this run"},
       {"check", "--names", "names.tsv", "answers.txt"}},
      {"a long name line cut to a name that fits, the cut after a tab",
       run_files(biplots, "b.dat\t\t\t        (the USArrests data)\n2\n2\n2\n2\n0\n"),
       0,
       {"answers.txt:1:10: warning: the name line holds 52 characters; biplot-compare uses only "
        "the first 25 and opens 'b.dat', not 'b.dat                           (the USArrests "
        "data)'"}},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(CheckCommand, WhereTheProgramStopsInTheData) {
  const Case cases[] = {
      {"the data end early, named through the names file",
       {{"b.dat", "1 0\n0 2\n3 4\n1 1\n1 1\n2 0\n0 1\n"},
        {"answers.txt", answers},
        {"names.tsv", "kind\tindex\tname\nvariable\t2\tRape\nordination\t2\tscale 0\n"}},
       1,
       {"b.dat:8:1: error: the data end at ordination 2 (scale 0), variable 2 (Rape): "
        "biplot-compare stops with 10013 Attempt to read past end of file",
        "b.dat: note: 8 lines needed (one for each point), 7 found: a point is missing",
        "check: 1 error, 0 warnings: biplot-compare stops at b.dat:8:1 with 10013 Attempt to "
        "read past end of file"},
       {"check", "--names", "names.tsv", "answers.txt"}},
      {"the needed last line without its line end",
       run_files("1 0\n0 2\n3 4\n1 1\n1 1\n2 0\n0 1\n-1 2"),
       1,
       {"b.dat:8:1: error: the data end at ordination 2, variable 2 (line 8 has no line end, and "
        "biplot-compare cannot read a line without one): biplot-compare stops with 10013 Attempt "
        "to read past end of file"}},
      {"values that are not numbers, the first where it stops, past a tab",
       run_files("1 0\n0 2\n3\tx\n1 1\n1 1\ny 0\n0 1\n-1 2\n"),
       1,
       {"b.dat:3:3: error: 'x' at ordination 1, variable 1, dimension 2 is not a number: "
        "biplot-compare stops with 10016 Illegal character in numeric input",
        "b.dat:6:1: error: 'y' at ordination 2, object 2, dimension 1 is not a number: "
        "biplot-compare would stop with 10016 Illegal character in numeric input",
        "check: 2 errors, 0 warnings: biplot-compare stops at b.dat:3:3 with 10016 Illegal "
        "character in numeric input"}},
      {"a data file that does not exist is not created",
       run_files(biplots, "nosuch.dat\n2\n2\n2\n2\n0\n"),
       1,
       {"nosuch.dat: error: no such file: biplot-compare creates it empty and stops at its first "
        "value with 10013 Attempt to read past end of file"}},
  };
  for (const Case& c : cases) expect_case(c);
}

// Where the data end early or run on: the lines the counts need against
// the lines found, and what makes them differ, each told as the whole story
// where it is one.
TEST(CheckCommand, TheLinesTheCountsNeedAgainstTheLinesFound) {
  // The start of the note that compares the line counts: 2 ordinations x (2 objects + 2 variables)
  // = 8. Each row adds only its own ending.
  const std::string needed = "b.dat: note: 8 lines needed (one for each point), ";
  // The start of the remark given when no single count can be altered to fit. Where one cause
  // explains the whole difference, such as a deleted line or a header, the remark must stay out,
  // so those rows list it as absent. With 3 lines it must appear: 2 ordinations need an even
  // number of lines, and 1 ordination needs 4.
  const std::string no_change = "no change of one count";
  // Rows that set the absent text repeat the default arguments and leave setup commands, input and
  // error text empty, because it is the last field. With both a header and a line too many, 10
  // lines are found; taking off the header leaves 9, one more than the 8 needed.
  const Case cases[] = {
      {"a missing point: the third line deleted",
       run_files("1 0\n0 2\n1 1\n1 1\n2 0\n0 1\n-1 2\n"),
       1,
       {needed + "7 found: a point is missing"},
       {"check", "answers.txt"}, {}, {}, {}, {no_change}},
      {"an extra line after the last point",
       run_files(biplots + "1 2\n"),
       1,
       {"b.dat:9:1: error: 1 line of data (2 values) follows the last point, on line 8: "
        "biplot-compare never reads it, so the counts do not fit the file",
        needed + "9 found: a line too many"},
       {"check", "answers.txt"}, {}, {}, {}, {no_change}},
      {"a header line, read as the first point",
       run_files("x y\n" + biplots),
       1,
       {"b.dat:1:1: error: 'x' at ordination 1, object 1, dimension 1 is not a number: "
        "biplot-compare stops with 10016 Illegal character in numeric input",
        needed + "9 found: line 1 holds no number, as a header line does, but biplot-compare "
                 "reads it as the first point; without it the lines fit"},
       {"check", "answers.txt"}, {}, {}, {}, {no_change}},
      {"a header line and a line too many",
       run_files("dim1 dim2\n" + biplots + "5 5\n"),
       1,
       {needed + "10 found: line 1 holds no number, as a header line does, but biplot-compare "
                 "reads it as the first point; without it, a line too many"}},
      {"a missing line end on the last line the points need",
       run_files(biplots.substr(0, biplots.size() - 1)),
       1,
       {needed + "8 found, but the last, line 8, has no line end, which biplot-compare needs "
                 "to read it"},
       {"check", "answers.txt"}, {}, {}, {}, {no_change}},
      {"a missing line end on a line after the last point",
       run_files(biplots + "5 5"),
       1,
       {"b.dat:9:1: error: the last line has no line end: biplot-compare never reads it",
        needed + "9 found: a line too many"},
       {"check", "answers.txt"}, {}, {}, {}, {no_change}},
      {"many points missing, and no count that fits the lines",
       run_files("1 0\n0 2\n3 4\n"),
       1,
       {needed + "3 found: 5 points are missing; no change of one count makes them fit"}},
      {"a point missing and another short of a value",
       run_files("1 0\n0\n3 4\n1 1\n1 1\n2 0\n-1 2\n"),
       1,
       {needed + "7 found: a point is missing; the first short point is on line 2 (1 value of 2)"}},
      {"a value to a line: the count of dimensions",
       run_files("1\n0\n0\n2\n3\n4\n1\n1\n"),
       1,
       {needed + "8 found: every line holds 1 value where a point has 2; 1 dimension would fit"}},
  };
  for (const Case& c : cases) expect_case(c);
}

// Here the program would run to its end, yet the status is still 1, because data left unread or
// NaN results count as errors.
TEST(CheckCommand, RunsThatCompleteWithWrongResults) {
  // The blank line among the extras is not counted, so 8 + 4 = 12 lines are found, which fit 2 x
  // (2 + 4) or 3 x (2 + 2). The square of 1e-30 is 1e-60, too small for single precision, so the
  // length becomes 0 though the point is not at the origin. With object 2 and variable 1 both
  // without direction, 2 + 2 pairs are spoilt, less the one they share: 3 of 4.
  const Case cases[] = {
      {"lines after the last point, and the counts that fit them",
       run_files(biplots + "1 2\n2 1\n\n0 1\n1 0\n"),
       1,
       {"b.dat:9:1: error: 4 lines of data (8 values) follow the last point, on line 8: "
        "biplot-compare never reads them, so the counts do not fit the file",
        "b.dat: note: 8 lines needed (one for each point), 12 found: 4 lines too many; with 2 "
        "ordinations and 2 objects, 4 variables would fit; or with 2 objects and 2 variables, 3 "
        "ordinations would fit",
        "check: 1 error, 0 warnings: biplot-compare completes, but leaves data of 'b.dat' "
        "unread"}},
      {"a last line without its line end that is never needed",
       run_files(biplots + "5 5"),
       1,
       {"b.dat:9:1: error: the last line has no line end: biplot-compare never reads it"}},
      {"NaN in the data",
       run_files("1 0\nNaN 2\n3 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n"),
       1,
       {"b.dat:2:1: error: 'NaN' at ordination 1, object 2, dimension 1 is read as not a number",
        "b.dat: error: ordination 1: all 4 pair weights are NaN or infinite, and so is every "
        "distance from it to another ordination",
        "check: 2 errors, 0 warnings: biplot-compare completes, but gives NaN or infinite "
        "results"}},
      {"a point at the origin and a point too short to have a length",
       run_files("1 0\n0 2\n3 4\n1 1\n1 1\n0 0\n1e-30 1e-30\n-1 2\n"),
       1,
       {"b.dat:6:1: error: ordination 2, object 2 is at the origin: it has no direction, so its "
        "cosines are NaN",
        "b.dat: error: ordination 2: 3 of its 4 pair weights are NaN or infinite, and so is every "
        "distance from it to another ordination",
        "b.dat:7:1: error: ordination 2, variable 1 is so short that its squared length is 0: it "
        "has no direction, so its cosines are NaN"}},
      {"an object at the origin, named",
       {{"b.dat", "1 0\n0 0\n3 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n"},
        {"answers.txt", answers},
        {"names.tsv", "kind\tindex\tname\nobject\t2\tIdaho\n"}},
       1,
       {"b.dat:2:1: error: ordination 1, object 2 (Idaho) is at the origin: it has no direction, "
        "so its cosines are NaN",
        "b.dat: error: ordination 1: the weights of object 2 (Idaho) with every variable are NaN "
        "or infinite, and so is every distance from it to another ordination"},
       {"check", "--names", "names.tsv", "answers.txt"}},
      {"counts of 0 or less",
       run_files(biplots, "b.dat\n0\n2\n-1\n,\n0\n"),
       1,
       {"answers.txt:2:1: warning: 0 dimensions: every point still takes a line of the data file "
        "but no value, and every weight is NaN",
        "answers.txt:4:1: warning: -1 objects: there are no pairs, and every normalized distance "
        "is NaN",
        "answers.txt:5:1: warning: 0 variables (a null answer): there are no pairs, and every "
        "normalized distance is NaN",
        "b.dat: error: with 0 pairs the normalizing constant is 0, and every normalized distance "
        "NaN"}},
  };
  for (const Case& c : cases) expect_case(c);
}

// Problems found from the answers, placed in answers.txt. A bad answer is placed at its first
// character, so the space before 2.0 gives column 2; a missing one is placed at the start of the
// line where it should have stood, so three lines of answers give 4:1. In the row with large
// counts, objects + variables and objects x variables are both only 4; it is the byte limit that
// is passed, as 100000 x 100000 is 10^10.
TEST(CheckCommand, WhereTheProgramStopsInTheDialogue) {
  // A vector and not an array, since one more row is added below only when the user running the
  // tests allows it.
  std::vector<Case> cases = {
      {"an answer that is not a whole number",
       run_files(biplots, "b.dat\n2\n 2.0\n"),
       1,
       {"answers.txt:3:2: error: the answer for the number of ordinations, '2.0', is not a whole "
        "number: biplot-compare stops with 10016 Illegal character in numeric input"}},
      {"the answers cut short",
       run_files(biplots, "b.dat\n2\n2\n"),
       1,
       {"answers.txt:4:1: error: the answers end before the number of objects: biplot-compare "
        "stops with 10013 Attempt to read past end of file"}},
      {"the answers cut short before the weighting option",
       run_files(biplots, "b.dat\n2\n2\n2\n2\n"),
       1,
       {"answers.txt:6:1: error: the answers end before the weighting option: biplot-compare "
        "stops with 10013 Attempt to read past end of file"}},
      {"a blank name line",
       run_files(biplots, "   \n2\n2\n2\n2\n0\n"),
       1,
       {"answers.txt:1:1: error: the name line is blank: biplot-compare stops with 10014 "
        "Bad file specification"}},
      {"a folder that does not exist",
       run_files(biplots, "nofolder/b.dat\n2\n2\n2\n2\n0\n"),
       1,
       {"answers.txt:1:1: error: the folder of 'nofolder/b.dat' does not exist: biplot-compare "
        "stops with the system error No such file or directory"}},
      {"a directory",
       run_files(biplots, "sub\n2\n2\n2\n2\n0\n"),
       1,
       {"answers.txt:1:1: error: 'sub' is a directory: biplot-compare stops with the system "
        "error Is a directory"},
       {"check", "answers.txt"},
       {"mkdir sub"}},
      {"counts too large for the arrays",
       run_files(biplots, "b.dat\n100000\n100000\n2\n2\n0\n"),
       1,
       {"answers.txt:2:1: error: the counts are too large for the arrays (objects + variables "
        "and objects x variables must fit in 32 bits, each array in 2^31 - 1 bytes): "
        "biplot-compare stops with 10004 Buffer allocation failed"}},
  };
  // For the superuser the file would still open for writing after the chmod, the expected error
  // would not come, and the row would fail.
  if (geteuid() != 0) {  // permissions bind everyone but the superuser
    // The file stays readable: being able to read it is not enough, because the data file is
    // opened for writing as well.
    cases.push_back({"a data file that may not be written",
                     run_files(biplots),
                     1,
                     {"answers.txt:1:1: error: 'b.dat' cannot be opened for reading and writing, "
                      "as biplot-compare opens its data file (give yourself write permission, or "
                      "use a writable copy): biplot-compare stops with the system error "
                      "Permission denied"},
                     {"check", "answers.txt"},
                     {"chmod 444 b.dat"}});
  }
  for (const Case& c : cases) expect_case(c);
}

// Nine fields to a line, divided by tabs. A note that concerns no value keeps its four fields from
// error to dimension empty, hence the five tabs in a row before its message. The point field
// numbers objects and variables in one sequence: variable 1 comes after 2 objects and is point 3,
// while the message still calls it variable 1.
TEST(CheckCommand, TableForm) {
  expect_case({"--tsv",
               run_files("1 0\n0 2\n3 x\n1 1\n1 1\n2 0\n0 1\n-1 2\n"),
               1,
               {"severity\tfile\tline\tcolumn\terror\tordination\tpoint\tdimension\tmessage",
                "note\tanswers.txt\t1\t1\t\t\t\t\tbiplot-compare opens the data file 'b.dat'",
                "error\tb.dat\t3\t3\t10016\t1\t3\t2\t'x' at ordination 1, variable 1, dimension 2 "
                "is not a number: biplot-compare stops with 10016 Illegal character in numeric "
                "input"},
               {"check", "--tsv", "answers.txt"}});
}

// Status 2 is kept for input that check itself cannot use, apart from the 1 for findings about the
// run. The message goes to standard error, so these rows expect no lines on standard output.
TEST(CheckCommand, InputsThatCannotBeRead) {
  // The error text is the eighth field, so setup commands and input are given before it even when
  // empty. Columns count from 1 with a tab as one: in "object\t0" the index is at column 8.
  const Case cases[] = {
      {"no answers file", run_files(biplots), 2, {}, {"check", "none.txt"}, {}, {},
       "biplot-tools check: none.txt: error: cannot read the answers file: No such file or "
       "directory"},
      {"a names file without its header",
       {{"b.dat", biplots}, {"answers.txt", answers}, {"names.tsv", "object\t1\tAlabama\n"}},
       2, {}, {"check", "--names", "names.tsv", "answers.txt"}, {}, {},
       "biplot-tools check: names.tsv:1:1: error: the first line must be the header "
       "kind<TAB>index<TAB>name"},
      {"a names file with a bad kind",
       {{"b.dat", biplots}, {"answers.txt", answers},
        {"names.tsv", "kind\tindex\tname\nspecies\t1\tAchimill\n"}},
       2, {}, {"check", "--names", "names.tsv", "answers.txt"}, {}, {},
       "names.tsv:2:1: error: kind 'species' is none of ordination, object, variable"},
      {"a names file with a bad index",
       {{"b.dat", biplots}, {"answers.txt", answers},
        {"names.tsv", "kind\tindex\tname\nobject\t0\tAlabama\n"}},
       2, {}, {"check", "--names", "names.tsv", "answers.txt"}, {}, {},
       "names.tsv:2:8: error: index '0' is not a whole number from 1"},
      {"an answers file that is a directory", run_files(biplots), 2, {}, {"check", "sub"},
       {"mkdir sub"}, {},
       "biplot-tools check: sub: error: cannot read the answers file: Is a directory"},
      {"no answers argument", run_files(biplots), 2, {}, {"check"}, {}, {}, "ANSWERS"},
  };
  for (const Case& c : cases) expect_case(c);
}

// The examples of the companion's manual (doc/biplot-tools.md) and of the
// manual page: what check prints.
std::string source_file(const std::string& relative) {
  return testsupport::read_whole_file(testsupport::source_dir() + "/" + relative);
}

// Ties the documents to the program: a change to the wording of a message fails here until the
// manual and the manual page are changed with it.
TEST(CheckCommand, TheManualsExamplesAreWhatCheckPrints) {
  const std::string manual = source_file("doc/biplot-tools.md");
  // Takes in the opening fence, so the block starts right after the marker.
  const std::string marker = "<!-- checked: usarrests-damaged -->\n```\n";
  const std::size_t start = manual.find(marker);
  // Must be an ASSERT, as the positions below are reckoned from start and mean nothing if the
  // marker was not found.
  ASSERT_NE(start, std::string::npos) << "doc/biplot-tools.md has no block marked usarrests-damaged";
  // The search starts behind the marker; from start itself it would find the opening fence again
  // and the block would come out wrong.
  const std::size_t end = manual.find("```\n", start + marker.size());
  std::vector<std::string> shown;
  const std::string block = manual.substr(start + marker.size(), end - start - marker.size());
  for (const std::string& line : split_lines(block)) {
    // Lines that begin with "$ " show the command typed, not output, and are left out of the
    // comparison.
    if (line.rfind("$ ", 0) != 0) shown.push_back(line);
  }
  RunSetup setup;
  setup.program = BIPLOT_TOOLS_PATH;
  // The files keep their own names, because the names stand in the printed messages and in the
  // arguments.
  for (const char* name : {"damaged.dat", "names.tsv", "answers-damaged.txt"}) {
    setup.files[name] = source_file(std::string("examples/usarrests/") + name);
  }
  setup.arguments = {"check", "--names", "names.tsv", "answers-damaged.txt"};
  const RunResult damaged = testsupport::run_program(setup);
  EXPECT_EQ(damaged.exit_status, 1);
  // The complete output, line for line and in order, which is stricter than what expect_case asks.
  EXPECT_EQ(shown, split_lines(damaged.out));

  // The manual page's example, each line as roff writes it.
  const std::string page = source_file("man/biplot-tools.1");
  // Assigning the map replaces the files of the first run; the program set above is kept. Seven
  // lines are one fewer than the 8 points these answers call for, so check must report an error
  // and end with 1.
  setup.files = {{"short.dat", first_lines_of(source_file("examples/biplots.dat"), 7)},
                 {"answers.txt", "short.dat\n2\n2\n2\n2\n0\n"}};
  setup.arguments = {"check", "answers.txt"};
  const RunResult cut = testsupport::run_program(setup);
  EXPECT_EQ(cut.exit_status, 1);
  for (const std::string& line : split_lines(cut.out)) {
    std::string roff;
    // The page writes each hyphen as \-, so biplot-compare has to be looked for as
    // biplot\-compare.
    for (const char c : line) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    // The line ends on both sides make sure that a full line of the page matches and not a part of
    // one. Only presence is tested, not order, and the page may hold other lines between.
    EXPECT_NE(page.find("\n" + roff + "\n"), std::string::npos)
        << "the manual page lacks: " << line;
  }
}

}  // namespace
