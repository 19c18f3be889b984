/*
 * Reads the answers, then examines the data file they name unless they fail at the name itself.
 * The counts are judged only when the dialogue has no error.
 */
#include "tools/check/answers_stage.h"

#include "analysis/ordination_data.h"

namespace tools {

AnswersStage examine_answers(const std::string& answers_path, std::int32_t tab_size) {
  AnswersStage stage;
  stage.answers = read_answers_file(answers_path, tab_size);
  // Question 0 is the name, so there is no file to examine and access stays empty.
  if (stage.answers.error != 0 && stage.answers.error_question == 0) return stage;
  stage.access = examine_unit_file(stage.answers.name_field);
  if (stage.answers.error == 0) stage.counts_fit = analysis::counts_fit(stage.answers.parameters);
  return stage;
}

bool dialogue_completes(const AnswersStage& stage) {
  return stage.answers.error == 0 && stage.counts_fit;
}

}  // namespace tools
