// The reader over a whole data file of arbitrary bytes: statements of a few
// items, integers and reals, until the end of the file or a bad value ends
// the run with its report. The file itself is never changed.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "support/in_process.h"
#include "textio/free_format_input.h"
#include "textio/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  testsupport::TempDir& dir = fuzzsupport::work_dir();
  const std::uint8_t shape = data[0];
  const std::uint8_t kinds = data[1];
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  dir.write_file("data.txt", bytes);
  const std::string tab_size = std::to_string(1 + (shape >> 4));
  setenv("TABSIZE", tab_size.c_str(), 1);

  testsupport::FakeConsole console;
  std::int32_t status = 1;
  try {
    textio::open_unit(1, "data.txt", 8);
    for (unsigned statement = 0;; ++statement) {
      const unsigned items = (shape + statement) % 5;
      textio::start_read(textio::unit_number(1), textio::ReadFormat::free_format);
      for (unsigned k = 0; k < items; ++k) {
        if ((kinds >> ((statement + k) % 8)) & 1u) {
          std::int32_t item = 0;
          textio::get_item(item);
        } else {
          float item = 0;
          textio::get_item(item);
        }
      }
      textio::finish_read();
    }
  } catch (const testsupport::RunEnded& ended) {
    status = ended.status;
  }
  fuzzsupport::check(status == -1, "reading a file ends only with a report");
  fuzzsupport::check_report(console.err);
  fuzzsupport::check(console.err.find("READ(UNIT=1,...") != std::string::npos,
                     "the report names the data file's unit");
  fuzzsupport::check(dir.read_file("data.txt") == bytes, "the data file is unchanged");
  return 0;
}
