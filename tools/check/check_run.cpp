/*
 * Runs the stages in the program's order, each adding to one shared Findings. An incomplete
 * dialogue ends the check after the answers, and a stop found so far keeps the data or the results
 * from being looked at. The pair weight file depends on the dialogue alone, so it is examined even
 * after a failed open. At the end the collected findings move into the returned CheckedRun.
 */
#include "tools/check/check_run.h"

#include <utility>

#include "tools/check/answers_stage.h"
#include "tools/check/data_stage.h"
#include "tools/check/pair_weight_file_stage.h"
#include "tools/check/results_stage.h"
#include "tools/run/names.h"

namespace tools {

CheckedRun check_run(const RunFiles& files) {
  CheckedRun checked;
  LoadedRun& run = checked.run;
  checked.answers_file = input_label(files.answers);
  if (files.names) run.names = read_names(*files.names);
  const AnswersStage answers = examine_answers(files.answers, files.tab_size);
  // Copied by the size of the field, not up to a terminator, so its full width is kept.
  run.data_file_name.assign(answers.answers.name_field, sizeof answers.answers.name_field);
  run.parameters = answers.answers.parameters;
  run.counts = analysis::derive_counts(run.parameters);
  if (answers.access) checked.data_file = answers.access->name;

  Findings findings;
  tell_answers(answers, checked.answers_file, run.names, files.names.value_or(std::string()),
               findings);
  if (dialogue_completes(answers)) {
    if (!findings.stopped) {  // the open has not failed
      const DataStage data =
          read_data_stage(*answers.access, run, files.tab_size, DataReader::check);
      tell_data(data, run, findings);
      if (data.read && !findings.stopped) {
        const ResultsStage results = compute_results(run, data.file, data.reading.point_lines);
        checked.computed = true;
        tell_results(results, run, data.file, findings);
      }
    }
    tell_pair_weight_file(examine_pair_weight_file(), findings);
  }
  // Taken before the list is moved away, as it is an index into that list.
  checked.stop = findings.stop();
  checked.findings = std::move(findings.list);
  checked.faults = std::move(findings.faults);
  checked.unjudged = std::move(findings.unjudged);
  checked.errors = findings.errors;
  checked.warnings = findings.warnings;
  return checked;
}

}  // namespace tools
