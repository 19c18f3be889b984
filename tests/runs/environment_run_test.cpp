// Runs in a hostile environment: closed standard streams, a file-size limit,
// FIFOs and pipes for the data file and Q.TXT, two runs in one folder. Each
// run ends with the stop record and status 0 or with the three-line report
// and status 255; the data file is never changed; Q.TXT is absent, the old
// file untouched, the start of the expected one, or the expected one.
// Wherever a run could hang, it has a timeout, so that a hang fails the test.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/example_run.h"
#include "support/reference_analysis.h"
#include "support/run_harness.h"

namespace {

using testsupport::example_data;
using testsupport::generate_run;
using testsupport::read_whole_file;
using testsupport::run_program;
using testsupport::RunResult;
using testsupport::RunSetup;
using testsupport::system_error;

constexpr double hang_limit_seconds = 30;

struct Scenario {
  std::string data;
  std::string answers;  // naming the data file "d"
};

Scenario example() { return {example_data, "d\n2\n2\n2\n2\n0\n"}; }

// A Q.TXT of about 90 KB, eleven blocks.
Scenario long_q_txt() { return {generate_run(2, 2, 100, 50, 0, 17u).data, "d\n2\n2\n100\n50\n0\n"}; }

// A report of about 45 KB on standard output, and a Q.TXT of 2 KB.
Scenario long_report() { return {generate_run(2, 50, 2, 2, 0, 23u).data, "d\n2\n50\n2\n2\n0\n"}; }

RunSetup setup_for(const Scenario& s) { return testsupport::setup_with({{"d", s.data}}, s.answers); }

// The run in a plain environment: what every other run is compared with.
RunResult plain_run(const Scenario& s) {
  const RunResult r = run_program(setup_for(s));
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return r;
}

std::string prompts_of(const RunResult& plain) {
  return plain.out.substr(0, plain.out.find(" \r\n  EUCLIDEAN"));
}

// Long texts compared without printing them: their lengths, and where they
// part.
testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                     << " are expected, different from offset " << at;
}

// The run ended by itself, with the stop record and status 0.
void expect_stopped(const RunResult& r) {
  EXPECT_FALSE(r.timed_out) << "the run hung";
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, " STOP  \n");
}

const std::string end_of_data_file =
    "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=1,...\n";

// A folder of the test's own, kept while the object lives.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "biplot-env-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

TEST(EnvironmentRun, ClosedStandardStreams) {
  // Lines the run never reads take the data file past its first block, where
  // the file position stands when the run ends.
  Scenario three_blocks = example();
  while (three_blocks.data.size() < 20000) three_blocks.data += "9 9 never read\n";
  Scenario too_short = example();
  too_short.answers = "d\n2\n3\n2\n2\n0\n";
  const RunResult plain = plain_run(example());
  const RunResult plain_long = plain_run(three_blocks);

  const struct {
    const char* label;
    Scenario scenario;
    std::vector<int> closed;
    int exit_status;
    std::string err;
    const RunResult* plain;  // the Q.TXT and report expected, or none
  } cases[] = {
      {"standard error closed", example(), {2}, 0, "", &plain},
      {"standard error closed, a data file of three blocks", three_blocks, {2}, 0, "", &plain_long},
      {"standard error closed, a failed run", too_short, {2}, 255, "", nullptr},
      {"standard output closed", example(), {1}, 255,
       system_error("Bad file descriptor", "WRITE(UNIT=*"), nullptr},
      {"standard output and error closed", example(), {1, 2}, 255, "", nullptr},
      {"standard input closed", example(), {0}, 255,
       "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=*,...\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunSetup setup = setup_for(c.scenario);
    setup.closed_streams = c.closed;
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(same_bytes(r.files.at("d"), c.scenario.data)) << "the data file is unchanged";
    if (c.plain != nullptr) {
      EXPECT_TRUE(same_bytes(r.files.at("Q.TXT"), c.plain->files.at("Q.TXT")));
      EXPECT_TRUE(same_bytes(r.out, c.plain->out));
    } else {
      EXPECT_EQ(r.files.count("Q.TXT"), 0u);
    }
  }
}

TEST(EnvironmentRun, AFileSizeLimitIsReportedAsAWriteFailure) {
  const std::size_t limit = 16384;
  const RunResult plain_q = plain_run(long_q_txt());
  const RunResult plain_report = plain_run(long_report());
  ASSERT_GT(plain_q.files.at("Q.TXT").size(), limit);
  ASSERT_GT(plain_report.out.size(), limit);
  const struct {
    const char* label;
    Scenario scenario;
    std::string statement;
    std::string out, q;  // what the run leaves
  } cases[] = {
      {"Q.TXT passes the limit: the report is not printed", long_q_txt(), "WRITE(UNIT=2",
       prompts_of(plain_q), plain_q.files.at("Q.TXT").substr(0, limit)},
      {"standard output passes the limit", long_report(), "WRITE(UNIT=*",
       plain_report.out.substr(0, limit), plain_report.files.at("Q.TXT")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunSetup setup = setup_for(c.scenario);
    setup.file_size_limit = limit;
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err, system_error("File too large", c.statement));
    EXPECT_TRUE(same_bytes(r.out, c.out));
    EXPECT_TRUE(same_bytes(r.files.at("Q.TXT"), c.q));
    EXPECT_TRUE(same_bytes(r.files.at("d"), c.scenario.data));
  }
}

TEST(EnvironmentRun, AFailedWriteLeavesNoTailOfAnOlderQTxt) {
  const RunResult plain = plain_run(long_q_txt());
  const std::string older_q(50000, '#');
  ASSERT_GT(plain.files.at("Q.TXT").size(), 3 * 8192u);
  // The first block cut by the limit, and the second.
  for (const std::size_t limit : {std::size_t{4096}, std::size_t{12288}}) {
    SCOPED_TRACE(limit);
    RunSetup setup = setup_for(long_q_txt());
    setup.files["Q.TXT"] = older_q;
    setup.file_size_limit = limit;
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(r.err, system_error("File too large", "WRITE(UNIT=2"));
    EXPECT_TRUE(same_bytes(r.files.at("Q.TXT"), plain.files.at("Q.TXT").substr(0, limit)));
  }
}

TEST(EnvironmentRun, QTxtIsRewrittenInPlace) {
  // Links, names and the mode of an older Q.TXT stay as they were.
  const RunResult plain = plain_run(example());
  Folder folder;
  RunSetup setup = setup_for(example());
  setup.working_dir = folder.path();
  setup.files["results"] = std::string(50000, '#');
  setup.setup_commands = {"chmod 600 results && ln results results.link && ln -s results Q.TXT"};
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "Q.TXT"));
  EXPECT_TRUE(same_bytes(r.files.at("results"), plain.files.at("Q.TXT")));
  EXPECT_TRUE(same_bytes(r.files.at("results.link"), plain.files.at("Q.TXT")));
  struct stat info {};
  ASSERT_EQ(stat((folder / "results").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(EnvironmentRun, QTxtAsAFifoReachesItsReader) {
  const RunResult plain = plain_run(long_q_txt());
  ASSERT_GT(plain.files.at("Q.TXT").size(), 65536u) << "more than a pipe holds";
  RunSetup setup = setup_for(long_q_txt());
  setup.setup_commands = {"mkfifo Q.TXT"};
  setup.background_commands = {"cat Q.TXT > copy"};
  setup.timeout_seconds = hang_limit_seconds;
  const RunResult r = run_program(setup);
  expect_stopped(r);
  EXPECT_TRUE(same_bytes(r.out, plain.out));
  EXPECT_TRUE(same_bytes(r.files.at("copy"), plain.files.at("Q.TXT")));
}

TEST(EnvironmentRun, DataFromAFifoOrAPipeEndsWhereItsWriterStops) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not available";
  const RunResult plain = plain_run(example());
  const std::string whole = example_data;
  const std::string early = "1 0\n0 2\n3 4\n";
  // A pipe from a process substitution, as the shell hands it over.
  const std::vector<std::string> substitution = {"/bin/bash", "-c",
                                                 "exec \"$0\" 5< <(cat source)"};
  const struct {
    const char* label;
    std::string source;
    std::string name;
    std::vector<std::string> setup, background, prefix;
    bool whole_run;
  } cases[] = {
      {"a FIFO", whole, "fifo", {"mkfifo fifo"}, {"cat source > fifo"}, {}, true},
      {"a FIFO whose writer stops early", early, "fifo", {"mkfifo fifo"}, {"cat source > fifo"}, {},
       false},
      {"a process substitution", whole, "/dev/fd/5", {}, {}, substitution, true},
      {"a process substitution that stops early", early, "/dev/fd/5", {}, {}, substitution, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunSetup setup;
    setup.files["source"] = c.source;
    setup.input = c.name + "\n2\n2\n2\n2\n0\n";
    setup.setup_commands = c.setup;
    setup.background_commands = c.background;
    setup.command_prefix = c.prefix;
    setup.timeout_seconds = hang_limit_seconds;
    const RunResult r = run_program(setup);
    if (r.timed_out) {
      ADD_FAILURE() << "the run hung";
      continue;
    }
    EXPECT_TRUE(same_bytes(r.files.at("source"), c.source));
    if (c.whole_run) {
      expect_stopped(r);
      EXPECT_TRUE(same_bytes(r.out, plain.out));
      const std::string& q = plain.files.at("Q.TXT");
      std::string name_field = c.name;
      name_field.resize(25, ' ');
      EXPECT_TRUE(same_bytes(r.files.at("Q.TXT"), " " + name_field + q.substr(q.find("\r\n"))));
    } else {
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(r.err, end_of_data_file);
      EXPECT_EQ(r.files.count("Q.TXT"), 0u);
    }
  }
}

TEST(EnvironmentRun, ARunWaitsWhileQTxtIsLocked) {
  const RunResult plain = plain_run(example());
  Folder folder;
  const std::string older_q = "an older Q.TXT\n";
  const int held = open((folder / "Q.TXT").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(write(held, older_q.data(), older_q.size()), static_cast<ssize_t>(older_q.size()));
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(held, F_OFD_SETLK, &whole) != 0) {
    close(held);
    GTEST_SKIP() << "this file system offers no locks";
  }

  RunSetup setup = setup_for(example());
  setup.working_dir = folder.path();
  setup.timeout_seconds = hang_limit_seconds;
  auto run = std::async(std::launch::async, [&setup] { return run_program(setup); });
  const bool waited = run.wait_for(std::chrono::milliseconds(500)) == std::future_status::timeout;
  EXPECT_TRUE(waited) << "the run did not wait for the lock";
  EXPECT_EQ(read_whole_file(folder / "Q.TXT"), older_q) << "Q.TXT untouched while the lock is held";
  close(held);

  const RunResult r = run.get();
  expect_stopped(r);
  EXPECT_TRUE(same_bytes(r.out, plain.out));
  EXPECT_TRUE(same_bytes(r.files.at("Q.TXT"), plain.files.at("Q.TXT")));
}

TEST(EnvironmentRun, TwoRunsInOneFolderWriteQTxtOneAfterTheOther) {
  // A Q.TXT of about 20 MB, long enough to be caught while it is written.
  const Scenario large{generate_run(5, 10, 1000, 200, 0, 31u).data, "large\n5\n10\n1000\n200\n0\n"};
  const Scenario small{example_data, "small\n2\n2\n2\n2\n0\n"};
  Folder folder;
  RunSetup large_setup;
  large_setup.working_dir = folder.path();
  large_setup.files["large"] = large.data;
  large_setup.input = large.answers;
  large_setup.timeout_seconds = hang_limit_seconds;
  RunSetup small_setup;
  small_setup.working_dir = folder.path();
  small_setup.files["small"] = small.data;
  small_setup.input = small.answers;
  small_setup.timeout_seconds = hang_limit_seconds;
  RunSetup small_alone = small_setup;
  small_alone.working_dir.reset();
  const std::string small_q = run_program(small_alone).files.at("Q.TXT");

  auto large_run = std::async(std::launch::async, [&] { return run_program(large_setup); });
  // The small run starts once the large one is seen writing Q.TXT.
  bool writing = false;
  while (!writing && large_run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    std::error_code no_file;
    writing = std::filesystem::file_size(folder / "Q.TXT", no_file) > 0 && !no_file;
  }
  ASSERT_TRUE(writing) << "the large run ended before it was seen writing Q.TXT";
  const RunResult small_result = run_program(small_setup);
  const RunResult large_result = large_run.get();

  expect_stopped(large_result);
  expect_stopped(small_result);
  EXPECT_TRUE(same_bytes(read_whole_file(folder / "Q.TXT"), small_q))
      << "Q.TXT is the small run's, which waited for the large one";
}

}  // namespace
