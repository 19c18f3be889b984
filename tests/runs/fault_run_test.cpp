// Runs that meet faults: full devices, closed pipes, files that may not be
// written, huge lines, refused memory. Nothing may be lost or changed that
// the run did not mean to write, and every run ends either with the stop
// record and status 0 or with the three-line report and status 255.

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/example_run.h"
#include "support/run_harness.h"

namespace {

using testsupport::example_answers;
using testsupport::example_data;
using testsupport::run_program;
using testsupport::RunResult;
using testsupport::RunSetup;
using testsupport::system_error;

const std::string older_q = "an older Q.TXT\n";

// Either the stop record and status 0, or three report lines and status 255.
void expect_sound_ending(const RunResult& r) {
  if (r.exit_status == 0) {
    EXPECT_EQ(r.err, " STOP  \n");
    return;
  }
  EXPECT_EQ(r.exit_status, 255);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
    EXPECT_EQ(r.err.compare(at, 2, "? "), 0) << r.err;
    ++lines;
    if (r.err.find('\n', at) == std::string::npos) break;
  }
  EXPECT_EQ(lines, 3u) << r.err;
}

RunSetup example_setup() {
  return testsupport::setup_with({{"BIPLOTS.DAT", example_data}}, example_answers);
}

std::string example_prompts_only() { return testsupport::crlf(testsupport::dialogue_prompts()); }

TEST(FaultRun, QTxtOnAFullDevice) {
  RunSetup setup = example_setup();
  setup.setup_commands.push_back("ln -s /dev/full Q.TXT");
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.err, system_error("No space left on device", "WRITE(UNIT=2"));
  EXPECT_EQ(r.out, example_prompts_only()) << "the report is not printed";
  EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data);
  expect_sound_ending(r);
}

TEST(FaultRun, StandardOutputThatCannotBeWritten) {
  const struct {
    const char* label;
    bool closed_pipe;
    std::string message;
  } cases[] = {{"a full device", false, "No space left on device"},
               {"a closed pipe", true, "Broken pipe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunSetup setup = example_setup();
    setup.files["Q.TXT"] = older_q;
    if (c.closed_pipe) {
      setup.stdout_closed_pipe = true;
    } else {
      setup.stdout_path = "/dev/full";
    }
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.err, system_error(c.message, "WRITE(UNIT=*"));
    EXPECT_EQ(r.files.at("Q.TXT"), older_q);
    EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data);
    expect_sound_ending(r);
  }
}

TEST(FaultRun, DataFilesThatCannotBeOpened) {
  const struct {
    const char* label;
    std::string name;
    std::string setup;
    std::string message;
  } cases[] = {
      {"a directory", "DATA.DIR", "mkdir DATA.DIR", "Is a directory"},
      {"a path through a missing directory", "missing/BIPLOTS.DAT", "true",
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RunSetup setup = example_setup();
    setup.files["Q.TXT"] = older_q;
    setup.setup_commands.push_back(c.setup);
    setup.input = c.name + "\n2\n2\n2\n2\n0\n";
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.err, system_error(c.message, "OPEN(UNIT=1"));
    EXPECT_EQ(r.out, "  ENTER FILENAME FOR INPUT DATA\r\n");
    EXPECT_EQ(r.files.at("Q.TXT"), older_q);
    EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data);
    expect_sound_ending(r);
  }
}

TEST(FaultRun, ADataFileThatMayNotBeWritten) {
  RunSetup setup = example_setup();
  setup.files["Q.TXT"] = older_q;
  setup.setup_commands.push_back("chmod 444 BIPLOTS.DAT");
  if (geteuid() == 0) {
    // Root may write any file: run as an ordinary user instead.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not available";
    setup.command_prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    setup.setup_commands.push_back("chmod 777 .");
  }
  const RunResult r = run_program(setup);
  if (r.exit_status == 127 || r.exit_status == 126) GTEST_SKIP() << "the program cannot be run as another user here";
  EXPECT_EQ(r.err, system_error("Permission denied", "OPEN(UNIT=1"));
  EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data);
  EXPECT_EQ(r.files.at("Q.TXT"), older_q);
  expect_sound_ending(r);
}

TEST(FaultRun, TabSizesLargeAndOutOfRange) {
  const std::string data = "\t1\t0\n\t1\t0\n";
  for (const char* tab_size : {"1000000", "99999999999", "2147483648", "-5"}) {
    SCOPED_TRACE(tab_size);
    RunSetup setup;
    setup.files["d"] = data;
    setup.input = "d\n2\n1\n1\n1\n0\n";
    setup.tab_size = tab_size;
    const RunResult r = run_program(setup);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.files.at("Q.TXT"), " d                        \r\n   1  1\r\n   1.00000\r\n");
    EXPECT_EQ(r.files.at("d"), data);
    expect_sound_ending(r);
  }
}

TEST(FaultRun, AHundredMegabyteLine) {
  std::string line = "1 0";
  line.reserve(100u << 20);
  while (line.size() < (100u << 20)) line += " 7";
  const std::string data = line + "\n1 0\n";
  RunSetup setup;
  setup.files["d"] = data;
  setup.input = "d\n2\n1\n1\n1\n0\n";
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.files.at("Q.TXT"), " d                        \r\n   1  1\r\n   1.00000\r\n");
  EXPECT_TRUE(r.files.at("d") == data);
  expect_sound_ending(r);
}

TEST(FaultRun, AllocationRefusedUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#else
  RunSetup setup = example_setup();
  setup.files["Q.TXT"] = older_q;
  // 10 ordinations x 1000000 points x 50 dimensions: 2e9 bytes of coordinates.
  setup.input = "BIPLOTS.DAT\n50\n10\n1000000\n0\n0\n";
  setup.command_prefix = {"/bin/sh", "-c", "ulimit -v 400000; exec \"$0\""};
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.err, "? FORTRAN Runtime Error:\n? Buffer allocation failed\n? REWIND(UNIT=*,...\n");
  EXPECT_EQ(r.out, example_prompts_only());
  EXPECT_EQ(r.files.at("Q.TXT"), older_q);
  EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data);
  expect_sound_ending(r);
#endif
}

// A small file system of its own, mounted for the test (root only).
class SmallFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    std::string pattern = (std::filesystem::temp_directory_path() / "biplot-small-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no temporary directory";
    dir_ = pattern;
    if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      std::filesystem::remove(dir_);
      dir_.clear();
      GTEST_SKIP() << "tmpfs cannot be mounted here";
    }
  }
  void TearDown() override {
    if (dir_.empty()) return;
    umount(dir_.c_str());
    std::filesystem::remove_all(dir_);
  }
  void put(const std::string& name, const std::string& bytes) const {
    FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string dir_;
};

// A data set whose Q.TXT (about 90 KB) does not fit in 64 KB.
std::string large_data() {
  std::string data;
  for (int i = 0; i < 2 * 150; ++i) data += std::to_string(i % 7 + 1) + " " + std::to_string(i % 5 - 2) + "\n";
  return data;
}

TEST_F(SmallFileSystem, RecordsWrittenBeforeTheDiskFillsAreKept) {
  const std::string data = large_data();
  const std::string answers = "d\n2\n2\n100\n50\n0\n";
  RunSetup normal;
  normal.files["d"] = data;
  normal.input = answers;
  const std::string full_q = run_program(normal).files.at("Q.TXT");
  ASSERT_GT(full_q.size(), 64u * 1024u);

  put("d", data);
  RunSetup setup;
  setup.working_dir = dir_;
  setup.input = answers;
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.err, system_error("No space left on device", "WRITE(UNIT=2"));
  const std::string& q = r.files.at("Q.TXT");
  EXPECT_GE(q.size(), 6u * 8192u);
  EXPECT_EQ(full_q.compare(0, q.size(), q), 0) << "what reached the file is the start of Q.TXT";
  EXPECT_EQ(r.files.at("d"), data);
  expect_sound_ending(r);
}

TEST_F(SmallFileSystem, AFullDiskWhenQTxtIsClosed) {
  put("BIPLOTS.DAT", example_data);
  RunSetup setup;
  setup.working_dir = dir_;
  setup.input = example_answers;
  setup.setup_commands.push_back("dd if=/dev/zero of=filler bs=4096 2>/dev/null || true");
  const RunResult r = run_program(setup);
  EXPECT_EQ(r.err, system_error("No space left on device", "CLOSE(UNIT=2"));
  EXPECT_EQ(r.out, example_prompts_only());
  EXPECT_EQ(r.files.at("BIPLOTS.DAT"), example_data);
  EXPECT_EQ(r.files.at("Q.TXT"), "");
  expect_sound_ending(r);
}

}  // namespace
