// The whole run through the console hooks: the dialogue's answers in varied
// forms with small counts, then a data file of arbitrary bytes. Every run
// ends with the stop record or with a three-line report; the data file is
// never changed, and a finished run leaves a Q.TXT of 2 + ordinations records.

#include <cstdint>
#include <string>

#include "analysis/run_analysis.h"
#include "fuzz_support.h"
#include "support/in_process.h"

namespace {

std::size_t records_in(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  testsupport::TempDir& dir = fuzzsupport::work_dir();
  const int dimensions = data[0] % 6 - 1;
  const int ordinations = data[1] % 6 - 1;
  const int objects = data[2] % 8 - 2;
  const int variables = data[3] % 8 - 2;
  const int option = data[4] % 5 - 1;
  const std::uint8_t forms = data[5];
  const std::string bytes(reinterpret_cast<const char*>(data + 8), size - 8);
  dir.write_file("fuzz.dat", bytes);
  std::remove("Q.TXT");

  std::string input = (data[6] & 1) ? "  fuzz.dat  \n" : "fuzz.dat\n";
  const int answers[] = {dimensions, ordinations, objects, variables, option};
  for (int k = 0; k < 5; ++k) {
    input += fuzzsupport::answer_line(answers[k], static_cast<std::uint8_t>(forms + k * data[7]));
  }

  testsupport::FakeConsole console;
  console.set_input(input);
  std::int32_t status = 1;
  try {
    analysis::run_analysis();
  } catch (const testsupport::RunEnded& ended) {
    status = ended.status;
  }
  if (status == 0) {
    fuzzsupport::check(console.err == " STOP  \n", "a finished run ends with the stop record");
    const std::size_t weight_records = ordinations > 0 ? static_cast<std::size_t>(ordinations) : 0;
    fuzzsupport::check(records_in(dir.read_file("Q.TXT")) == 2 + weight_records,
                       "Q.TXT holds the name, the counts and one record per ordination");
  } else {
    fuzzsupport::check(status == -1, "a failed run ends with status -1");
    fuzzsupport::check_report(console.err);
  }
  fuzzsupport::check(dir.read_file("fuzz.dat") == bytes, "the data file is unchanged");
  return 0;
}
