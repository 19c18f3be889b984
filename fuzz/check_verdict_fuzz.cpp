// check against the program, in process: answers in varied forms with small
// counts and a data file of arbitrary bytes go both to the program's whole
// run (its process ending throws) and to the check core. Their verdicts
// agree: check finds the program's stop and its error, and passes exactly
// when the run completes with finite results and reads the whole data file.
// check writes nothing.

#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis/run_analysis.h"
#include "fuzz_support.h"
#include "support/in_process.h"
#include "textio/run_time_errors.h"
#include "tools/check/check_run.h"

namespace {

struct ProgramRun {
  std::int32_t status = 1;
  std::string out, err, weights;
};

ProgramRun run_program(testsupport::TempDir& dir, const std::string& answers) {
  std::remove("Q.TXT");
  ProgramRun run;
  {
    testsupport::FakeConsole console;
    console.set_input(answers);
    try {
      analysis::run_analysis();
    } catch (const testsupport::RunEnded& ended) {
      run.status = ended.status;
    }
    run.out = console.out;
    run.err = console.err;
  }
  run.weights = dir.read_file("Q.TXT");
  std::remove("Q.TXT");
  return run;
}

bool finite(const ProgramRun& run) {
  for (const std::string* text : {&run.out, &run.weights}) {
    if (text->find("NaN") != std::string::npos || text->find("INF") != std::string::npos) {
      return false;
    }
  }
  return true;
}

// The data without its last line that holds more than blanks; false when
// that line has no line end (it is never read). `none`: there is no such line.
bool without_last_line(const std::string& data, std::string& rest, bool& none) {
  std::size_t last = std::string::npos;  // where that line starts
  bool ended = true;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t end = data.find('\n', at);
    const std::size_t next = end == std::string::npos ? data.size() : end + 1;
    const std::string line = data.substr(at, next - at);
    if (line.find_first_not_of(" \t\r\n") != std::string::npos) {
      last = at;
      ended = end != std::string::npos;
    }
    at = next;
  }
  none = last == std::string::npos;
  if (!none) rest = data.substr(0, last);
  return ended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  testsupport::TempDir& dir = fuzzsupport::work_dir();
  const int answers_given[] = {data[0] % 6 - 1, data[1] % 6 - 1, data[2] % 8 - 2, data[3] % 8 - 2,
                               data[4] % 5 - 1};
  std::string answers = (data[6] & 1) ? "  fuzz.dat  \n" : "fuzz.dat\n";
  for (int k = 0; k < 5; ++k) {
    answers += fuzzsupport::answer_line(answers_given[k],
                                        static_cast<std::uint8_t>(data[5] + k * data[7]));
  }
  if (data[6] & 2) answers.resize(answers.size() - 1 - data[7] % 4);  // cut short
  const std::string bytes(reinterpret_cast<const char*>(data + 8), size - 8);
  dir.write_file("fuzz.dat", bytes);
  dir.write_file("answers.txt", answers);

  const ProgramRun program = run_program(dir, answers);
  bool fits = program.status == 0 && finite(program);
  if (fits) {
    std::string rest;
    bool none = false;
    fits = without_last_line(bytes, rest, none);
    if (fits && !none) {
      dir.write_file("fuzz.dat", rest);
      fits = run_program(dir, answers).status != 0;  // the last line is needed
      dir.write_file("fuzz.dat", bytes);
    }
  }

  tools::CheckedRun checked;
  try {
    checked = tools::check_run({"answers.txt", std::nullopt, textio::default_tab_size});
  } catch (const tools::InputError&) {
    fuzzsupport::broken("check cannot read the run");
  }
  fuzzsupport::check(!dir.exists("Q.TXT"), "check wrote Q.TXT");
  fuzzsupport::check(dir.read_file("fuzz.dat") == bytes, "check changed the data file");

  fuzzsupport::check((program.status != 0) == (checked.stop >= 0),
                     "check predicts a stop exactly when the program stops");
  if (checked.stop >= 0) {
    const tools::Finding& stop = checked.findings[static_cast<std::size_t>(checked.stop)];
    char scratch[32];
    const std::string text = "? " + std::string(textio::error_message(stop.program_error, scratch));
    const std::size_t first = program.err.find('\n');
    fuzzsupport::check(
        first != std::string::npos && program.err.compare(first + 1, text.size(), text) == 0,
        "check names the program's error");
  }
  fuzzsupport::check(fits == (checked.errors == 0),
                     "check passes exactly when the run fits its data file");
  return 0;
}
