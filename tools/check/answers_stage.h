#pragma once
// The first stage the program meets: its dialogue, and the open of the data
// file that follows the name at once.

#include <cstdint>
#include <optional>
#include <string>

#include "tools/check/findings.h"
#include "tools/run/dialogue_answers.h"
#include "tools/run/names.h"
#include "tools/run/unit_file_access.h"

namespace tools {

struct AnswersStage {
  DialogueAnswers answers;
  // The open of the name the answers give; none when they end before it.
  std::optional<UnitFileAccess> access;
  // The counts leave room for the arrays (analysis::counts_fit).
  bool counts_fit = true;
};

// Reads the answers file (standard input for "-") as the console gives it
// to the program, and looks at the file the name opens. Throws InputError
// when the answers file cannot be read.
[[nodiscard]] AnswersStage examine_answers(const std::string& answers_path, std::int32_t tab_size);

// The dialogue goes through to its end and the arrays can be made, so the
// program goes on to the data file (unless its open has failed).
[[nodiscard]] bool dialogue_completes(const AnswersStage& stage);

// The stage's findings, in the order the program meets them: the name line
// and the open, the counts and what each means, and a names file (when
// `names_file` is not empty) that names more than the counts give.
void tell_answers(const AnswersStage& stage, const std::string& answers_file, const Names& names,
                  const std::string& names_file, Findings& findings);

}  // namespace tools
