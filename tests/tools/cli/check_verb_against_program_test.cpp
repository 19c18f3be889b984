// check held against the program: over generated runs and damaged copies of
// them, check passes exactly when biplot-compare completes with finite
// results and reads the whole data file; where check predicts a stop, the
// program stops with that error, and on that line.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/reference_analysis.h"
#include "support/run_harness.h"
#include "textio/run_time_errors.h"

namespace {

using testsupport::RunResult;
using testsupport::RunSetup;

// Generates small runs, damages each in one way and puts the same input to the check verb and to
// the program, whose behaviour decides what is right. A RunInputs carries the answers and files: a
// Damage edits it, then expect_check_agrees runs check once and the program several times, on the
// whole input and on cut or altered copies. Those copies let the program's own error confirm a
// line number that check reports. A damage has to keep the fields describing the run in step with
// the text it edits. Random choices are seeded from the shape and the damage, so a failure
// repeats.
constexpr const char* data_name = "run.dat";
constexpr const char* answers_name = "answers.txt";

// What a damage may change. The name typed and the file really opened are held apart because a
// long name is cut before it is used. The dimensions are also held as a number, since the answer's
// text may be damaged beyond reading.
struct RunInputs {
  std::string name_line = data_name;
  std::string data_file = data_name;  // the file the program reads
  // In the order the program asks: dimensions, ordinations, objects, variables, weighting option.
  // A damage may leave fewer than five.
  std::vector<std::string> counts;    // the five answer lines
  std::map<std::string, std::string> files;
  std::int32_t dimensions = 0;

  std::string answers() const {
    std::string text = name_line + "\n";
    for (const std::string& line : counts) text += line + "\n";
    return text;
  }
};

// Lines of a text, each with its line end (a last line may have none).
std::vector<std::string> lines_of(const std::string& text) {
  // "a\n\nb" gives "a\n", "\n" and "b", so joining the pieces restores the text exactly. No piece
  // is ever empty, which lets callers use back() without a test; an empty text gives no pieces.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

// A count of 0 gives an empty text, and one past the end gives the whole text.
std::string first_lines(const std::string& text, std::size_t count) {
  const std::vector<std::string> lines = lines_of(text);
  std::string kept;
  for (std::size_t n = 0; n < count && n < lines.size(); ++n) kept += lines[n];
  return kept;
}

bool blank(const std::string& line) {
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

RunResult run_program(const std::map<std::string, std::string>& files, const std::string& answers) {
  return testsupport::run_program(testsupport::setup_with(files, answers));
}

// The program's error code, from its report: the second line's text.
std::string report_text(const RunResult& result) {
  // Output without a line end gives an empty text, which equals no code_text, so a missing report
  // cannot pass for a match. If the second line has no end, the length passed to substr is huge
  // and substr stops at the end of the text.
  const std::size_t first = result.err.find('\n');
  if (first == std::string::npos) return {};
  const std::size_t second = result.err.find('\n', first + 1);
  return result.err.substr(first + 1, second - first - 1);
}

std::string code_text(std::int32_t code) {
  char scratch[32];
  // The message is copied into a string before scratch goes out of scope. The leading "? " is how
  // the program's report begins that line.
  return "? " + std::string(textio::error_message(code, scratch));
}

bool finite_results(const RunResult& result) {
  // The weights go to Q.TXT and not to the console, so both are searched. A run that left no such
  // file counts as having empty weights.
  const auto q = result.files.find("Q.TXT");
  const std::string weights = q != result.files.end() ? q->second : std::string();
  for (const std::string* text : {&result.out, &weights}) {
    if (text->find("NaN") != std::string::npos || text->find("INF") != std::string::npos) {
      return false;
    }
  }
  return true;
}

// The program completes with finite results and reads the whole data file:
// without the data file's last line that holds more than blanks, it fails.
bool program_fits(const RunInputs& run) {
  // The first run settles whether the input works at all; the second, below, whether its last line
  // was needed.
  const RunResult result = run_program(run.files, run.answers());
  if (result.exit_status != 0 || !finite_results(result)) return false;
  const auto data = run.files.find(run.data_file);
  if (data == run.files.end()) return true;
  const std::vector<std::string> lines = lines_of(data->second);
  std::size_t last = lines.size();
  while (last > 0 && blank(lines[last - 1])) --last;
  // With no line of values there is none that could have been left unread.
  if (last == 0) return true;
  if (lines[last - 1].back() != '\n') return false;  // a last line without its end is never read
  std::map<std::string, std::string> files = run.files;
  // Drops the last line with values and the blank ones after it. If a run needs 21 lines and the
  // file has 23, the 22 that remain still suffice, the program completes and the answer is false.
  // With exactly 21, the 20 that remain stop it and the answer is true.
  files[run.data_file] = first_lines(data->second, last - 1);
  return run_program(files, run.answers()).exit_status != 0;
}

// The part of a row of check's table that is compared. A line or error of 0 stands for an empty
// cell: no particular line, or no stop predicted.
struct Row {
  std::string severity, file;
  std::int64_t line = 0;
  std::int32_t error = 0;
};

std::vector<Row> table_rows(const std::string& tsv) {
  std::vector<Row> rows;
  std::istringstream in(tsv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    std::string field;
    while (std::getline(row, field, '\t')) fields.push_back(field);
    // Splitting with getline drops an empty cell at the very end of a row, so a row may come out
    // short. One that does not reach the fifth cell names no error and cannot be a predicted stop.
    if (fields.size() < 5) continue;
    rows.push_back({fields[0], fields[1], fields[2].empty() ? 0 : std::stoll(fields[2]),
                    fields[4].empty() ? 0 : std::stoi(fields[4])});
  }
  return rows;
}

// Compares verdict, error and place in turn, each step relying on the one before. A failed ASSERT
// leaves just this function, so the caller has to ask for failures itself.
void expect_check_agrees(const RunInputs& run, const std::string& label) {
  SCOPED_TRACE(label + "\nanswers:\n" + run.answers());
  RunSetup setup;
  setup.program = BIPLOT_TOOLS_PATH;
  setup.files = run.files;
  setup.files[answers_name] = run.answers();
  setup.arguments = {"check", "--tsv", answers_name};
  const RunResult checked = testsupport::run_program(setup);
  // Either status is a verdict, pass or findings. Any other means that check itself failed, and
  // its table would be worth nothing.
  ASSERT_TRUE(checked.exit_status == 0 || checked.exit_status == 1) << checked.err;
  // The comparison includes the answers file, and it would also show a Q.TXT or an empty data file
  // created on the way.
  EXPECT_EQ(checked.files, setup.files) << "check changed or created a file";

  EXPECT_EQ(checked.exit_status == 0, program_fits(run)) << checked.out;

  const RunResult program = run_program(run.files, run.answers());
  // Points into rows, so rows must stay unchanged while it is used. If several rows carry an
  // error, the last one is kept.
  const Row* stop = nullptr;
  const std::vector<Row> rows = table_rows(checked.out);
  for (const Row& row : rows) {
    if (row.error != 0) stop = &row;
  }
  if (program.exit_status == 0) {
    EXPECT_EQ(stop, nullptr) << checked.out;
    return;
  }
  ASSERT_NE(stop, nullptr) << "the program stops: " << program.err << checked.out;
  EXPECT_EQ(report_text(program), code_text(stop->error)) << checked.out;
  // A stop without a line has no place in a text to cut at, so agreement on the error is all that
  // can be tested.
  if (stop->line == 0) return;

  // That line: the program stops there, and not before it.
  const bool in_data = stop->file == run.data_file;
  ASSERT_TRUE(in_data || stop->file == answers_name) << stop->file;
  // Replaces just the file that holds the fault, so any change in the program's behaviour comes
  // from the edited text.
  const auto with = [&](const std::string& text) {
    std::map<std::string, std::string> files = run.files;
    if (in_data) files[run.data_file] = text;
    return run_program(files, in_data ? run.answers() : text);
  };
  const std::string whole = in_data ? run.files.at(run.data_file) : run.answers();
  const auto line = static_cast<std::size_t>(stop->line);
  if (stop->error == textio::error_illegal_numeric_character) {
    EXPECT_EQ(report_text(with(first_lines(whole, line))), code_text(stop->error));
    EXPECT_EQ(report_text(with(first_lines(whole, line - 1))),
              code_text(textio::error_read_past_end));
  } else if (stop->error == textio::error_read_past_end && line > 1 &&
             (!in_data || run.dimensions > 0)) {
    // Every line before it was used: a value there is read at once.
    EXPECT_EQ(report_text(with(first_lines(whole, line - 1) + "x\n")),
              code_text(textio::error_illegal_numeric_character));
  }
}

// A small deterministic generator for the damages.
struct Dice {
  std::uint32_t state;
  std::uint32_t below(std::uint32_t n) {
    // Unsigned arithmetic wraps at 2^32, so the sequence is the same on every platform.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so the lowest eight are dropped
    // before the remainder is taken. From state 0 the next state is 1013904223, shifted 3960563,
    // and below(5) gives 3. An n of 0 would divide by zero.
    return (state >> 8) % n;
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The index of a line that holds values.
std::size_t some_point_line(const std::vector<std::string>& lines, Dice& dice) {
  // Any line may be picked, so this holds while the file has value lines alone, as generated.
  // There must be at least one line.
  return dice.below(static_cast<std::uint32_t>(lines.size()));
}

// A line's values replaced, keeping its line end.
std::string replaced(const std::string& line, const std::string& values) {
  // Keeps a missing last line end missing, so that this damage does not repair or add another one.
  return values + (line.back() == '\n' ? "\n" : "");
}

// One line of the data file, picked by the dice, changed.
template <typename Change>
void change_a_line(RunInputs& run, Dice& dice, Change change) {
  std::vector<std::string> lines = lines_of(run.files[data_name]);
  const std::size_t at = some_point_line(lines, dice);
  // The change gets the line together with its line end and must hand one back, or the line would
  // run into the next.
  lines[at] = change(lines[at]);
  run.files[data_name] = joined(lines);
}

struct Damage {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; all they need comes in
  // through the run and the dice.
  void (*apply)(RunInputs& run, Dice& dice);
};

// Fills the caller's vector and returns that same vector, so a damage can read the lines and pick
// one in a single expression.
std::vector<std::string>& data_lines(RunInputs& run, std::vector<std::string>& store) {
  store = lines_of(run.files[data_name]);
  return store;
}

// A damage's position in this table goes into its dice seed, so adding an entry anywhere but at
// the end changes the random choices of those after it. The first entry changes nothing and shows
// that intact runs agree.
const Damage damages[] = {
    {"none", [](RunInputs&, Dice&) {}},
    {"a line removed",
     [](RunInputs& run, Dice& dice) {
       std::vector<std::string> lines;
       // The call to data_lines is evaluated before the arguments of erase, so lines is already
       // filled when begin() and the index are taken from it.
       data_lines(run, lines)
           .erase(lines.begin() + static_cast<long>(some_point_line(lines, dice)));
       run.files[data_name] = joined(lines);
     }},
    {"a line doubled",
     [](RunInputs& run, Dice& dice) {
       std::vector<std::string> lines;
       const std::size_t at = some_point_line(data_lines(run, lines), dice);
       lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
       run.files[data_name] = joined(lines);
     }},
    {"lines added at the end",
     [](RunInputs& run, Dice&) { run.files[data_name] += "1.5 2.5 3.5 4.5\n0.5 0.25 1 1\n"; }},
    {"a value added",
     [](RunInputs& run, Dice& dice) {
       change_a_line(run, dice, [&](const std::string& line) { return "0.75 " + line; });
     }},
    {"a value removed",
     [](RunInputs& run, Dice& dice) {
       std::vector<std::string> lines;
       const std::size_t at = some_point_line(data_lines(run, lines), dice);
       const std::size_t blank_at = lines[at].find(' ');
       // Removes everything up to the first blank, as "0.5 1.5" becomes "1.5". A line with a
       // single value, such as "0.5", has no blank and stays as it was.
       if (blank_at != std::string::npos) lines[at] = lines[at].substr(blank_at + 1);
       run.files[data_name] = joined(lines);
     }},
    {"objects and variables swapped",
     [](RunInputs& run, Dice&) { std::swap(run.counts[2], run.counts[3]); }},
    {"one ordination more",
     [](RunInputs& run, Dice&) { run.counts[1] = std::to_string(std::stoi(run.counts[1]) + 1); }},
    {"one ordination fewer",
     [](RunInputs& run, Dice&) { run.counts[1] = std::to_string(std::stoi(run.counts[1]) - 1); }},
    {"one dimension fewer",
     [](RunInputs& run, Dice&) {
       // The number and its answer change together, because the place check asks the number
       // whether any data is read. A run of one dimension becomes one of none.
       run.dimensions -= 1;
       run.counts[0] = std::to_string(run.dimensions);
     }},
    {"a bad token",
     [](RunInputs& run, Dice& dice) {
       static const char* const tokens[] = {"x", "1.5Q0", "1;2", "12abc", "Alabama"};
       change_a_line(run, dice, [&](const std::string& line) {
         // The bound must equal the length of the token list, here and in the similar damages
         // below.
         return std::string(tokens[dice.below(5)]) + " " + line;
       });
     }},
    {"a header line",
     [](RunInputs& run, Dice&) { run.files[data_name] = "axis1 axis2\n" + run.files[data_name]; }},
    {"NaN or infinity",
     [](RunInputs& run, Dice& dice) {
       static const char* const tokens[] = {"NaN", "INF", "-inf", "nan(0)"};
       change_a_line(run, dice, [&](const std::string& line) {
         return std::string(tokens[dice.below(4)]) + " " + line;
       });
     }},
    {"a point at the origin",
     [](RunInputs& run, Dice& dice) {
       // Six values are more than the widest shape needs, which has four dimensions, so the line
       // is never short.
       change_a_line(run, dice,
                     [](const std::string& line) { return replaced(line, "0 0 0 0 0 0"); });
     }},
    {"a point too short or too long",
     [](RunInputs& run, Dice& dice) {
       // In single precision the square of 1e-30 underflows to zero, and that of 3e19, 9e38, lies
       // above the largest value, about 3.4e38.
       const char* const values =
           dice.below(2) ? "1e-30 1e-30 1e-30 1e-30 1e-30 1e-30" : "3e19 1 1 1 1 1";
       change_a_line(run, dice, [&](const std::string& line) { return replaced(line, values); });
     }},
    {"no last line end",
     [](RunInputs& run, Dice&) {
       std::string& data = run.files[data_name];
       if (!data.empty() && data.back() == '\n') data.pop_back();
     }},
    {"no last line end, a line added",
     [](RunInputs& run, Dice&) { run.files[data_name] += "1 2 3 4 5 6"; }},
    {"blank lines and CR LF",
     [](RunInputs& run, Dice& dice) {
       std::vector<std::string> lines;
       const std::size_t at = some_point_line(data_lines(run, lines), dice);
       // One element that holds two blank lines, the first already ending in CR LF. The loop below
       // turns it into "  \r\n\r\n", so both end alike.
       lines.insert(lines.begin() + static_cast<long>(at), "  \r\n\n");
       for (std::string& line : lines) {
         // The CR goes in just before the final line feed; a last line without one is left alone.
         if (line.size() > 1 && line.back() == '\n') line.insert(line.size() - 1, "\r");
       }
       run.files[data_name] = joined(lines);
     }},
    {"repeat counts, commas and a slash",
     [](RunInputs& run, Dice& dice) {
       static const char* const forms[] = {"2*0.5,1.5 1 1 1 1", "1.0,,3 1 1 1", "0.5 / 9", "3*"};
       change_a_line(run, dice,
                     [&](const std::string& line) { return replaced(line, forms[dice.below(4)]); });
     }},
    {"a tab before a bad value",
     [](RunInputs& run, Dice& dice) {
       change_a_line(run, dice, [&](const std::string& line) { return "1\t\t?" + line; });
     }},
    {"a long name whose first 25 characters name nothing",
     [](RunInputs& run, Dice&) { run.name_line = "a_folder_that_is_not_here/run.dat"; }},
    {"a long name whose first 25 characters name the file",
     [](RunInputs& run, Dice&) {
       // These are the first 25 characters of the typed name. data_file has to follow, since the
       // later steps look up the text the program reads by this name.
       run.data_file = "abcdefghijklmnopqrstuvwxy";
       run.files[run.data_file] = run.files[data_name];
       run.name_line = "abcdefghijklmnopqrstuvwxyz.dat";
     }},
    {"a name of blanks", [](RunInputs& run, Dice&) { run.name_line = "   "; }},
    {"a directory named", [](RunInputs& run, Dice&) { run.name_line = "."; }},
    {"a bad answer",
     [](RunInputs& run, Dice& dice) {
       // Each with the value the program reads (the last three stop it).
       static const std::pair<const char*, int> answers[] = {{"4,5", 4}, {" , ", 0}, {"/", 0},
                                                             {"2*3", 3}, {"-", 0},   {"3.0", 0},
                                                             {"1E3", 0}, {"two", 0}};
       const std::uint32_t q = dice.below(5);
       const auto& [text, value] = answers[dice.below(8)];
       run.counts[q] = text;
       // Only the first answer sets the dimensions; a damaged count of another kind leaves them as
       // they were.
       if (q == 0) run.dimensions = value;
     }},
    {"an answer past the console's 254 characters",
     [](RunInputs& run, Dice&) { run.counts[1] = std::string(260, ' ') + run.counts[1]; }},
    {"the answers cut short", [](RunInputs& run, Dice& dice) { run.counts.resize(dice.below(5)); }},
    {"another weighting option", [](RunInputs& run, Dice&) { run.counts[4] = "7"; }},
    {"an existing Q.TXT", [](RunInputs& run, Dice&) { run.files["Q.TXT"] = "old\n"; }},
};

TEST(CheckAgainstProgram, GeneratedRunsAndDamagedCopies) {
  struct Shape {
    std::int32_t dimensions, ordinations, objects, variables, option;
  };
  // Between them the shapes cover one to four dimensions, a single ordination, more objects than
  // variables and the reverse, and both weighting options.
  const Shape shapes[] = {{2, 3, 4, 3, 0}, {3, 2, 5, 2, 1}, {1, 4, 3, 3, 0},
                          {2, 1, 2, 5, 1}, {4, 3, 2, 2, 0}, {2, 5, 6, 4, 1}};
  std::uint32_t seed = 7;
  for (const Shape& s : shapes) {
    const testsupport::GeneratedRun g = testsupport::generate_run(
        s.dimensions, s.ordinations, s.objects, s.variables, s.option, ++seed);
    for (const Damage& damage : damages) {
      // Built afresh for each damage, so that damages never add up and a failure points to one
      // cause.
      RunInputs run;
      run.files[data_name] = g.data;
      run.dimensions = s.dimensions;
      run.counts = {std::to_string(s.dimensions), std::to_string(s.ordinations),
                    std::to_string(s.objects), std::to_string(s.variables),
                    std::to_string(s.option)};
      // The loop takes damages by reference, so the subtraction gives the entry's index. The first
      // shape has seed 8, hence dice states from 248 on, the second from 279 on. The table has
      // fewer than 31 entries, so no two cases share a state.
      Dice dice{seed * 31u + static_cast<std::uint32_t>(&damage - damages)};
      damage.apply(run, dice);
      expect_check_agrees(run, std::to_string(s.dimensions) + "x" + std::to_string(s.ordinations) +
                                   "x" + std::to_string(s.objects) + "x" +
                                   std::to_string(s.variables) + ": " + damage.name);
      // Stops at the first disagreement, as one cause would otherwise be reported again for many
      // shapes and damages.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
