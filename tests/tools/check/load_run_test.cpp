// The run loader: a run read and computed as the program does it, its
// distances the program's to the digit, its refusals where the program stops,
// its warnings given back to the verb.

#include "tools/check/load_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "analysis/distance_report.h"
#include "support/example_run.h"
#include "support/in_process.h"
#include "support/records.h"
#include "support/run_harness.h"
#include "support/usarrests_example.h"
#include "textio/free_format_output.h"

namespace {

std::string real_item(float value) {
  char chars[textio::item_buffer_size];
  return std::string(chars, static_cast<std::size_t>(textio::format_real32(value, chars)));
}

using testsupport::example_file;

TEST(LoadRun, LoadsTheRunAsTheProgramReportsIt) {
  const std::string data = example_file("usarrests.dat");
  const std::string answers = example_file("answers1.txt");
  testsupport::RunSetup setup;
  setup.files["usarrests.dat"] = data;
  setup.input = answers;
  const testsupport::RunResult program = testsupport::run_program(setup);
  ASSERT_EQ(program.exit_status, 0);

  testsupport::TempDir dir;
  dir.write_file("usarrests.dat", data);
  dir.write_file("answers.txt", answers);
  tools::LoadedRun run = tools::load_run({"answers.txt"}).run;
  EXPECT_EQ(run.data_file_name, "usarrests.dat            ");
  EXPECT_EQ(run.parameters.weighting_option, 1);
  EXPECT_EQ(run.counts.pair_count, 200);

  // The report's rows, raw and normalized, from the loaded run.
  const analysis::DistanceMatrix& d = run.arrays.distances;
  std::string rows;
  for (std::int32_t i = 1; i <= d.ordinations; ++i) {
    rows += "   " + std::to_string(i);
    for (std::int32_t l = 1; l <= d.ordinations; ++l) rows += real_item(d(i, l));
    rows += "\r\n";
  }
  const float constant = analysis::normalizing_constant(run.counts.pair_count);
  for (std::int32_t i = 1; i <= d.ordinations; ++i) {
    analysis::normalize_distance_row(i, d, constant);
    rows += "   " + std::to_string(i);
    for (std::int32_t l = 1; l <= d.ordinations; ++l) rows += real_item(d(i, l));
    rows += "\r\n";
  }
  std::string reported;  // the report's row records, raw then normalized
  for (const std::string& record : testsupport::crlf_records(program.out)) {
    if (record.size() > 3 && record.compare(0, 3, "   ") == 0 && std::isdigit(record[3])) {
      reported += record + "\r\n";
    }
  }
  EXPECT_EQ(rows, reported);

  // Moved, the arrays go with the run and are released once.
  tools::LoadedRun moved = std::move(run);
  EXPECT_EQ(run.arrays.coordinates.data, nullptr);
  EXPECT_NE(moved.arrays.coordinates.data, nullptr);
}

TEST(LoadRun, RefusesWhereTheProgramStops) {
  struct Case {
    const char* data;
    const char* answers;
    const char* message;
  };
  const Case cases[] = {
      {"1 0\n0 2\n3 4\n", "b.dat\n2\n1\n2\n2\n0\n",
       "b.dat:4:1: error: the data end at ordination 1, variable 2: biplot-compare stops with "
       "10013 Attempt to read past end of file (biplot-tools check answers.txt tells more)"},
      {"1 0\n0 2\n3 4\n1 1\n", "b.dat\n2\n1\n2\nx\n0\n",
       "answers.txt:5:1: error: the answer for the number of variables, 'x', is not a whole "
       "number: biplot-compare stops with 10016 Illegal character in numeric input (biplot-tools "
       "check answers.txt tells more)"},
      {"1 0\n", "c.dat\n2\n1\n2\n2\n0\n",
       "c.dat: error: no such file: biplot-compare creates it empty and stops at its first value "
       "with 10013 Attempt to read past end of file (biplot-tools check answers.txt tells more)"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    dir.write_file("b.dat", c.data);
    dir.write_file("answers.txt", c.answers);
    try {
      (void)tools::load_run({"answers.txt"});
      ADD_FAILURE() << "no error for " << c.answers;
    } catch (const tools::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_FALSE(dir.exists("c.dat"));
  }
}

TEST(LoadRun, WarnsOfDataLeftUnreadAndGoesOn) {
  testsupport::TempDir dir;
  dir.write_file("b.dat", "1 0\n0 2\n3 4\n1 1\n5 5\n");
  dir.write_file("answers.txt", "b.dat\n2\n1\n2\n2\n0\n");
  testing::internal::CaptureStderr();
  const tools::LoadResult loaded = tools::load_run({"answers.txt"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the verb shows the warning
  EXPECT_EQ(loaded.warning,
            "b.dat:5:1: warning: 1 line of data (2 values) follows the last point, on line 4: "
            "biplot-compare never reads it, so the counts do not fit the file (biplot-tools "
            "check answers.txt tells more)");
  EXPECT_EQ(loaded.run.arrays.pair_weights(1, 1), 0.375f);
}

// A data file that is a FIFO is read as it comes, as the program reads it.
TEST(LoadRun, ReadsADataFileThatIsAFifo) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);
  dir.write_file("answers.txt", "pipe.dat\n2\n2\n2\n2\n0\n");
  // The writer waits for the loader to open the FIFO (for five seconds at
  // most, so that a loader that never opens it fails the test, not hangs it).
  std::thread writer([] {
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 500; ++tries) {
      fd = ::open("pipe.dat", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    const std::string& data = testsupport::example_data;
    EXPECT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(fd);
  });
  const tools::LoadResult loaded = tools::load_run({"answers.txt"});
  writer.join();
  ASSERT_NE(loaded.run.arrays.distances.data, nullptr);
  EXPECT_EQ(loaded.run.arrays.distances(1, 2), 1.1653779f);  // the example's distance
  EXPECT_EQ(loaded.warning, "");
}

}  // namespace
