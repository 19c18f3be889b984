// The words of the answers stage: the name line, the open of the data file,
// the counts and the names file against them.
#include <cerrno>

#include "analysis/run_parameters.h"
#include "textio/run_time_errors.h"
#include "tools/check/answers_stage.h"
#include "tools/check/wording.h"

namespace tools {

namespace {

using Severity = Finding::Severity;

// Indexed by the weighting option itself, so a caller must first make sure that it is 0 or 1.
const char* const option_meanings[] = {"vector length squared", "vector length not squared"};

// What each count means, and what a count of 0 or less does to the run.
struct CountMeaning {
  const char* one;
  const char* many;
  const char* consequence;
};
// Entry q belongs to answer q of answer_values, counted from 0, because tell_counts uses one index
// for both. A reordering here must follow the order of the questions.
const CountMeaning count_meanings[4] = {
    {"dimension", "dimensions",
     "every point still takes a line of the data file but no value, and every weight is NaN"},
    {"ordination", "ordinations", "nothing is read and nothing is compared"},
    {"object", "objects", "there are no pairs, and every normalized distance is NaN"},
    {"variable", "variables", "there are no pairs, and every normalized distance is NaN"},
};

// Why the open of `name` fails with `access.code`.
std::string open_failure(const UnitFileAccess& access) {
  const std::int32_t code = access.code;
  const std::string& name = access.name;
  // A blank name comes first, since the other messages quote the name and there would be nothing
  // to quote.
  if (code == textio::error_bad_file_specification) return "the name line is blank";
  // Tested before the system codes, so that a directory is named as one whatever code its open
  // gave.
  if (access.is_directory) return quoted(name) + " is a directory";
  // EACCES has two meanings here: an existing file refuses the access, or, in the next test, a
  // missing file cannot be created. The exists flag tells them apart.
  if (code == EACCES && access.exists) {
    return quoted(name) +
           " cannot be opened for reading and writing, as biplot-compare opens its data file "
           "(give yourself write permission, or use a writable copy)";
  }
  if (code == EACCES) return "no such file, and biplot-compare may not create it in its folder";
  // A missing file alone is no failure, because the program creates it. ENOENT therefore points to
  // the folder.
  if (code == ENOENT) return "the folder of " + quoted(name) + " does not exist";
  if (code == EFBIG) return quoted(name) + " is 4 GiB or larger";
  return "biplot-compare cannot open " + quoted(name);
}

// The name line and the open that follows it at once.
void tell_name_and_open(const DialogueAnswers& answers, const UnitFileAccess& access,
                        const std::string& file, Findings& findings) {
  const Place name_place{answers.name_line_number, 1};
  const std::string& line = answers.name_line;
  // The search starts just past the part of the line that the program uses. Blanks beyond it do no
  // harm and give no warning; one other character there means that the name was cut. On a line
  // shorter than that, the search finds nothing.
  if (line.find_first_not_of(' ', analysis::data_file_name_length) != std::string::npos) {
    const std::size_t first = line.find_first_not_of(' ');
    // Both searches succeed, as the test above has found a character that is not a blank. The
    // count end + 1 includes leading blanks, while the quoted name drops them: two blanks and then
    // "abc" give 5 characters but quote "abc".
    const std::size_t end = line.find_last_not_of(' ');
    findings.add(Severity::warning, file, answers.name_cut, 0, {},
                 "the name line holds " + std::to_string(end + 1) +
                     " characters; biplot-compare uses only the first " +
                     std::to_string(analysis::data_file_name_length) + " and opens " +
                     quoted(access.name) + ", not " + quoted(line.substr(first, end + 1 - first)));
  }
  // An open that does not fail gets the note below, even where the program has to create the file.
  // The data stage then reports the missing file.
  if (access.outcome == UnitFileAccess::Outcome::fails) {
    findings.add(Severity::error, file, name_place, access.code, {},
                 open_failure(access) + ": " + findings.stops_with(access.code));
  } else {
    findings.add(Severity::note, file, name_place, 0, {},
                 "biplot-compare opens the data file " + quoted(access.name));
  }
}

// A names file that names more than the counts give: one or the other is
// not of this run.
void tell_names_beyond_counts(const analysis::RunParameters& p, const Names& names,
                              const std::string& names_file, Findings& findings) {
  // Pairs each kind of name with its count from the answers, so that one loop serves all three.
  const struct {
    Names::Kind kind;
    std::int32_t count;
    const char* one;
    const char* many;
  } kinds[] = {{Names::Kind::ordination, p.ordination_count, "ordination", "ordinations"},
               {Names::Kind::object, p.object_count, "object", "objects"},
               {Names::Kind::variable, p.variable_count, "variable", "variables"}};
  for (const auto& k : kinds) {
    const std::int32_t highest = names.highest(k.kind);
    // A names file may name fewer than the counts give, or just as many. If its highest object is
    // 7 and the answers give 5 objects, the warning says that it names object 7.
    if (highest <= k.count) continue;
    findings.add(Severity::warning, names_file, {}, 0, {},
                 std::string("names ") + k.one + " " + std::to_string(highest) +
                     ", but the answers give " + counted(k.count, k.one, k.many) +
                     ": the names or the counts are not those of this run");
  }
}

// The five counts, what each means for the run, and where the dialogue
// stops among them.
void tell_counts(const AnswersStage& stage, const std::string& file, const Names& names,
                 const std::string& names_file, Findings& findings) {
  const DialogueAnswers& answers = stage.answers;
  const analysis::RunParameters& p = answers.parameters;
  // Questions are numbered from 1 here, and the answers before the failing one were read. An error
  // at question 3 gives read = 2, so values[0] and values[1] can be used. It cannot go below 0,
  // since tell_answers returns earlier when the name itself is missing.
  const int read = answers.error != 0 ? answers.error_question - 1 : 5;  // answers read
  const std::array<std::int32_t, 5> values = answer_values(p);
  if (read == 5) {
    std::string option = "weighting option " + std::to_string(p.weighting_option);
    // Guards the index into option_meanings; another option is shown as a bare number and gets its
    // own warning further down.
    if (p.weighting_option == 0 || p.weighting_option == 1) {
      option += std::string(" (") + option_meanings[p.weighting_option] + ")";
    }
    findings.add(Severity::note, file, answers.places[0], 0, {},
                 counted(p.dimension_count, "dimension", "dimensions") + ", " +
                     counted(p.ordination_count, "ordination", "ordinations") + ", " +
                     counted(p.object_count, "object", "objects") + ", " +
                     counted(p.variable_count, "variable", "variables") + "; " + option);
  }
  // Stops before index 4, the weighting option, where 0 is a proper answer and not an empty count.
  // If the dialogue fails at question 5, read is 4 and the four counts are still looked at.
  for (int q = 0; q < read && q < 4; ++q) {
    if (values[q] > 0) continue;
    const CountMeaning& m = count_meanings[q];
    // An answer that was not given is marked as null, so that the reader does not search the file
    // for a number that is not there.
    findings.add(Severity::warning, file, answers.places[q], 0, {},
                 std::to_string(values[q]) + " " + m.many +
                     (answers.given[q] ? "" : " (a null answer)") + ": " + m.consequence);
  }
  if (read == 5) {
    const std::int32_t option = values[4];
    if (option != 0 && option != 1) {
      findings.add(Severity::warning, file, answers.places[4], 0, {},
                   "weighting option " + std::to_string(option) +
                       " is neither 0 (vector length squared) nor 1 (vector length not "
                       "squared): biplot-compare then divides each length by the largest "
                       "squared length of its kind, which gives weights that depend on the "
                       "units and may exceed 1");
    }
  }
  // Waits for all five answers, because after a failed one the later counts are not those of the
  // user and a comparison would mislead.
  if (read == 5 && !names_file.empty()) tell_names_beyond_counts(p, names, names_file, findings);
  if (answers.error != 0) {
    const int question = answers.error_question;
    // The table starts at 0 and the questions at 1. The subtraction is sound because an error at
    // question 0 has already ended tell_answers.
    const char* asked = answer_names[static_cast<std::size_t>(question - 1)];
    // Tells answers that ran out from an answer that is there but cannot be read as a number. Both
    // messages leave out "number of" for question 5, which asks for an option and not a count.
    if (answers.error == textio::error_read_past_end) {
      findings.add(Severity::error, file, answers.error_place, answers.error, {},
                   std::string("the answers end before the ") +
                       (question == 5 ? "" : "number of ") + asked + ": " +
                       findings.stops_with(answers.error));
    } else {
      findings.add(Severity::error, file, answers.error_place, answers.error, {},
                   std::string("the answer for the ") + (question == 5 ? "" : "number of ") +
                       asked + ", " + quoted(answers.error_text) +
                       ", is not a whole number: " + findings.stops_with(answers.error));
    }
    // A dialogue that broke off has no verdict on the arrays: examine_answers left counts_fit at
    // its default.
    return;
  }
  if (!stage.counts_fit) {
    findings.add(Severity::error, file, answers.places[0], textio::error_buffer_allocation, {},
                 "the counts are too large for the arrays (objects + variables and objects x "
                 "variables must fit in 32 bits, each array in 2^31 - 1 bytes): " +
                     findings.stops_with(textio::error_buffer_allocation));
  }
}

}  // namespace

void tell_answers(const AnswersStage& stage, const std::string& answers_file, const Names& names,
                  const std::string& names_file, Findings& findings) {
  const DialogueAnswers& answers = stage.answers;
  // access is empty only when the answers fail at the name, so there is neither a file nor a count
  // to speak of.
  if (!stage.access) {
    findings.add(Severity::error, answers_file, answers.error_place, answers.error, {},
                 "the answers end before the data file's name: " +
                     findings.stops_with(answers.error));
    return;
  }
  tell_name_and_open(answers, *stage.access, answers_file, findings);
  // Runs even after a failed open, so that one check shows trouble with the counts as well.
  tell_counts(stage, answers_file, names, names_file, findings);
}

}  // namespace tools
