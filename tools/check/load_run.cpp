#include "tools/check/load_run.h"

#include "tools/check/answers_stage.h"
#include "tools/check/data_stage.h"
#include "tools/check/findings.h"
#include "tools/check/results_stage.h"
#include "tools/run/names.h"

namespace tools {

LoadResult load_run(const RunFiles& files) {
  LoadResult loaded;
  LoadedRun& run = loaded.run;
  if (files.names) run.names = read_names(*files.names);
  const AnswersStage answers = examine_answers(files.answers, files.tab_size);
  run.data_file_name.assign(answers.answers.name_field, sizeof answers.answers.name_field);
  run.parameters = answers.answers.parameters;
  run.counts = analysis::derive_counts(run.parameters);

  // Each stage is told in the check's words; the first error refuses the
  // run, or, once it is computed, warns of it.
  const std::string advice = " (biplot-tools check " + files.answers + " tells more)";
  const auto refusal = [&](const Finding& finding) {
    return InputError(message_of(finding) + advice);
  };
  Findings findings;
  tell_answers(answers, input_label(files.answers), run.names, std::string(), findings);
  // Every way the dialogue can fail to complete stops the program.
  if (findings.stopped) throw refusal(findings.list[static_cast<std::size_t>(findings.stop())]);

  const DataStage data = read_data_stage(*answers.access, run, files.tab_size, DataReader::loader);
  tell_data(data, run, findings);
  if (findings.stopped) throw refusal(findings.list[static_cast<std::size_t>(findings.stop())]);
  // A file the program creates empty, and reads nothing from.
  if (!data.read) throw refusal(*findings.first_error());

  const ResultsStage results = compute_results(run, data.file, data.reading.point_lines);
  tell_results(results, run, data.file, findings);
  if (const Finding* error = findings.first_error()) {
    loaded.warning = located(error->file, error->place, "warning", error->text) + advice;
  }
  return loaded;
}

}  // namespace tools
