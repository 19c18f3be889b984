// The record layer: files bound to units, records read and written through
// block buffers, line ends, tabs, the cut of an older file.

#include "textio/units.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "support/failed_run.h"
#include "support/in_process.h"
#include "textio/free_format_output.h"

namespace {

using testsupport::FakeConsole;
using testsupport::RunEnded;
using testsupport::TempDir;

// Copies the record out by its length, not up to a NUL, so a record holding a zero byte compares
// whole. The copy is needed because the next read fills the same shared buffer.
std::string current_record() {
  const textio::RecordBuffer& r = textio::record_buffer();
  return std::string(r.data, r.length);
}

// Hands over the name with its length and its blanks as they stand; the missing-file test relies
// on that to pass a padded name.
void open_file_unit(std::int32_t number, const std::string& name) {
  textio::open_unit(number, name.data(), name.size());
}

// Every record of a file, read one by one until `count` records are taken.
std::vector<std::string> read_records(const std::string& name, int count) {
  // Binds unit 1 and leaves it open, so the caller has to close it before the file is written
  // again or the number is reused.
  open_file_unit(1, name);
  textio::Unit* unit = textio::lookup_unit(1);
  std::vector<std::string> records;
  // The count has to be known beforehand: one read too many does not return, it ends the run with
  // the end-of-file report.
  for (int i = 0; i < count; ++i) {
    textio::read_record(*unit);
    records.push_back(current_record());
  }
  return records;
}

// The unit must already be open, since the lookup gives a null pointer for a number that is not
// bound. What is written may stay in the unit's block until the unit is closed, so the tests close
// it before they look at the file.
void write_file_records(std::int32_t number, const std::vector<std::string>& records) {
  textio::Unit* unit = textio::lookup_unit(number);
  for (const std::string& record : records) {
    // Room first, then the copy: the buffer may be smaller than the record, and copying into it
    // does not make it grow.
    textio::reserve_record(record.size());
    textio::RecordBuffer& r = textio::record_buffer();
    record.copy(r.data, record.size());
    // The copy moves bytes only; write_record learns from this length where the record ends, and
    // adds the CR LF itself.
    r.length = record.size();
    textio::write_record(*unit);
  }
}

// Tests open files by bare names and reach the same files through dir. TABSIZE belongs to the
// whole process, so it is cleared before and after each test and a value set by one cannot change
// the tabs of another.
class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("TABSIZE"); }
  void TearDown() override { unsetenv("TABSIZE"); }
  TempDir dir;
  FakeConsole console;
};

struct RecordCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> records;
  const char* tab_size;  // nullptr: TABSIZE unset
};

TEST_F(UnitsTest, ReadsRecordsWithLineEndsCarriageReturnsAndTabs) {
  // A tab fills up to the next multiple of the tab size, counted from the record's start. In
  // "ab\tc" it stands in column 2 and becomes 6 blanks up to column 8; after "12345678" it stands
  // on a stop already and becomes 8 blanks up to 16. With TABSIZE 4 the first case needs only 2.
  // The control-byte case gives its lengths, 5 and 4, because a plain literal would end at the
  // zero byte.
  const std::vector<RecordCase> cases = {
      {"LF", "1 0\n0 2\n", {"1 0", "0 2"}, nullptr},
      {"CR LF", "1 0\r\n0 2\r\n", {"1 0", "0 2"}, nullptr},
      {"CR anywhere", "1\r 0\r\r\n\r0 2\n", {"1 0", "0 2"}, nullptr},
      {"CR alone is no line end", "1\r2\n", {"12"}, nullptr},
      {"empty records", "\n\r\nx\n", {"", "", "x"}, nullptr},
      {"tab in column 0", "\tx\n", {"        x"}, nullptr},
      {"tab to the next stop", "ab\tc\n12345678\td\n", {"ab      c", "12345678        d"}, nullptr},
      {"TABSIZE 4", "ab\tc\n\t\tz\n", {"ab  c", "        z"}, "4"},
      {"TABSIZE 1", "a\tb\n", {"a b"}, "1"},
      {"TABSIZE not a number", "\tx\n", {"        x"}, "four"},
      {"control bytes kept", std::string("a\0b\x01\n", 5), {std::string("a\0b\x01", 4)}, nullptr},
      {"last unneeded line without LF", "1 2\n3 4", {"1 2"}, nullptr},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The variable is settled before the file is opened, and unset again where a case has no
    // value, or the "4" of an earlier case would still hold.
    if (c.tab_size != nullptr) {
      setenv("TABSIZE", c.tab_size, 1);
    } else {
      unsetenv("TABSIZE");
    }
    dir.write_file("data.txt", c.bytes);
    // Asks for just as many records as the case lists, so the last case takes "1 2" and never asks
    // for the line that has no LF.
    EXPECT_EQ(read_records("data.txt", static_cast<int>(c.records.size())), c.records);
    // Each case rewrites the same file and binds unit 1 again, so the unit must be let go here.
    textio::close_all_units();
  }
}

TEST_F(UnitsTest, RecordsSpanningBlocksAndGrowingTheBuffer) {
  // 100000 bytes run over a dozen blocks of 8192. The different first and last letters show a byte
  // lost or doubled at either end, which a line of x alone would show only by its length.
  std::string long_line(100000, 'x');
  long_line[0] = 'a';
  long_line.back() = 'z';
  std::string bytes = "first\n" + long_line + "\r\n" + "\t\n";
  dir.write_file("data.txt", bytes);
  const auto records = read_records("data.txt", 3);
  EXPECT_EQ(records[0], "first");
  EXPECT_EQ(records[1], long_line);
  // The tab after the long record gives 8 blanks: the column count starts again at 0 with each
  // record.
  EXPECT_EQ(records[2], "        ");
  EXPECT_GE(textio::record_buffer().capacity, long_line.size());
  // Whatever path the growth took, the capacity stays the initial one plus whole steps.
  EXPECT_EQ((textio::record_buffer().capacity - textio::record_initial_capacity) %
                textio::record_growth_step,
            0u);
}

// Three ways to run out: after a complete record, inside a record without its LF, and in an empty
// file. The half record "3 4" is not handed over; it counts as past the end like the other two.
TEST_F(UnitsTest, EndOfFileIsAnErrorAlsoInsideARecord) {
  for (const std::string& bytes : {std::string("1 2\n"), std::string("1 2\n3 4"), std::string("")}) {
    SCOPED_TRACE(bytes);
    // One console serves all three files, so the report of the one before must go.
    console.err.clear();
    dir.write_file("data.txt", bytes);
    open_file_unit(1, "data.txt");
    textio::Unit* unit = textio::lookup_unit(1);
    // The report's last line names the statement in progress, so the test has to declare a READ on
    // unit 1 before it calls the record layer directly.
    textio::begin_statement(textio::StatementKind::read, textio::unit_number(1));
    // The empty file has no first record to take; there the very first read is the one that must
    // fail.
    if (!bytes.empty()) textio::read_record(*unit);
    try {
      textio::read_record(*unit);
      FAIL() << "the second record should not exist";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.status, -1);
    }
    EXPECT_EQ(console.err,
              "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=1,...\n");
    EXPECT_EQ(textio::lookup_unit(1), nullptr) << "the report closes every unit";
  }
}

TEST_F(UnitsTest, WritingCutsALongerFileAtTheFirstFlush) {
  dir.write_file("Q.TXT", std::string(20000, '#'));
  open_file_unit(2, "Q.TXT");
  EXPECT_EQ(dir.read_file("Q.TXT"), std::string(20000, '#')) << "opening changes nothing";
  // The two records take 8 + 9 = 17 bytes with their line ends. Without the cut, the other 19983
  // bytes of the older file would still follow them.
  write_file_records(2, {" first", " second"});
  textio::close_unit(2);
  EXPECT_EQ(dir.read_file("Q.TXT"), " first\r\n second\r\n");
}

TEST_F(UnitsTest, WritingSeveralBlocksKeepsEveryByteInOrder) {
  dir.write_file("Q.TXT", std::string(50000, '#'));
  open_file_unit(2, "Q.TXT");
  std::vector<std::string> records;
  std::string expected;
  // Numbers of one to four digits give records of changing length, so line ends fall at varying
  // places against the block borders. Altogether this makes 40890 bytes, which ends inside the
  // fifth block and short of the older 50000.
  for (int i = 0; i < 3000; ++i) {
    records.push_back(" record " + std::to_string(i));
    expected += records.back() + "\r\n";
  }
  write_file_records(2, records);
  textio::close_unit(2);
  // Guards the test itself: were the records made shorter, it would no longer cross several
  // blocks.
  ASSERT_GT(expected.size(), 3u * 8192u);
  EXPECT_EQ(dir.read_file("Q.TXT"), expected);
}

// Bytes placed straight into a unit's block reach the file a whole block at
// a time, in order: the bytes past a block's end begin the next block, an
// older file is cut at the first block, and the rest goes out at the close.
TEST_F(UnitsTest, BytesPlacedInTheBlockReachTheFileBlockByBlock) {
  dir.write_file("Q.TXT", std::string(30000, '#'));
  open_file_unit(2, "Q.TXT");
  textio::Unit& unit = *textio::lookup_unit(2);
  std::string expected;
  const auto place = [&](std::size_t count, char from) {
    // The room is asked for anew each time, because advancing moves the place where the next bytes
    // go. The loop below does not check the room; the steps stay within a block and its slack.
    const textio::BlockRoom room = textio::block_room(unit);
    for (std::size_t i = 0; i < count; ++i) room.at[i] = static_cast<char>(from + i % 26);
    // The expected bytes are taken from the block before it advances, since advancing may write
    // the block out and reuse it.
    expected.append(room.at, count);
    textio::advance_block(unit, count);
  };
  // The running totals are 8000, 8292, 16383, 16384 and 24576 plus the slack. The file holds the
  // whole blocks of each total: 8292 gives one block with 100 bytes kept back, 16383 still one,
  // 16384 two. Only the first step, with no block full, leaves the 30000 old bytes.
  const struct {
    std::size_t count;
    std::size_t on_disk;  // the file's length after these bytes
  } steps[] = {
      {8000, 30000},                       // within the block: the older file untouched
      {192 + 100, 8192},                   // 100 past the block's end: it is written, the tail cut
      {8091, 8192},                        // one byte short of the next block
      {1, 2 * 8192},                       // the block exactly full
      {8192 + textio::block_slack, 3 * 8192},  // a whole block and all the slack past it
  };
  for (const auto& step : steps) {
    // The starting letter shifts with the total, so pieces that were swapped or written twice
    // would not match by chance.
    place(step.count, static_cast<char>('a' + expected.size() % 7));
    EXPECT_EQ(dir.read_file("Q.TXT").size(), step.on_disk) << expected.size();
  }
  textio::close_unit(2);
  EXPECT_EQ(dir.read_file("Q.TXT"), expected);
}

// Covers a unit that was only opened and one that was only read. Closing either must neither cut
// the file nor write its block back.
TEST_F(UnitsTest, AFileOpenedAndNeverWrittenKeepsItsContents) {
  dir.write_file("Q.TXT", "old contents\n");
  open_file_unit(2, "Q.TXT");
  textio::close_unit(2);
  dir.write_file("data.txt", "1 2\n3 4\n");
  read_records("data.txt", 1);
  textio::close_all_units();
  EXPECT_EQ(dir.read_file("Q.TXT"), "old contents\n");
  EXPECT_EQ(dir.read_file("data.txt"), "1 2\n3 4\n");
}

TEST_F(UnitsTest, AMissingFileIsCreatedEmpty) {
  // The blanks around the name are dropped: the file made is "new.dat".
  open_file_unit(1, "  new.dat  ");
  textio::close_all_units();
  EXPECT_TRUE(dir.exists("new.dat"));
  EXPECT_EQ(dir.read_file("new.dat"), "");
}

TEST_F(UnitsTest, ACharacterDeviceTakesEveryRecordAtOnce) {
  // Records to /dev/null vanish without an error: a device is never cut.
  open_file_unit(2, "/dev/null");
  write_file_records(2, {" one", " two"});
  textio::close_unit(2);
  EXPECT_EQ(console.err, "");

  // /dev/full refuses the first record while its statement runs, not when
  // the unit is closed: the record was not kept back in the unit's block.
  open_file_unit(2, "/dev/full");
  // The report has to name the WRITE. A record held back would fail only at the close, after the
  // statement had finished, and the device's refusal (ENOSPC) would be reported too late.
  const std::string report = testsupport::report_of_failed_run(console, [] {
    textio::start_write(textio::unit_number(2));
    textio::put_item(std::string_view(" ONE"));
    textio::finish_write();
    textio::close_unit(2);
  });
  EXPECT_EQ(report, "? System Error:\n? No space left on device\n? WRITE(UNIT=2,...\n");
}

TEST_F(UnitsTest, ClosingAnUnconnectedNumberDoesNothing) {
  // Unit 7 is not bound, yet the statement state must read rewind after the call, with nothing
  // reported.
  textio::close_unit(7);
  EXPECT_EQ(textio::statement_state().kind, textio::StatementKind::rewind);
  EXPECT_TRUE(console.err.empty());
}

TEST_F(UnitsTest, ConsoleRecordsReachTheConsoleInPiecesOf256Bytes) {
  textio::Unit& out = textio::find_unit(textio::console_unit, textio::Direction::write);
  const std::string record(300, 'r');
  textio::reserve_record(record.size());
  record.copy(textio::record_buffer().data, record.size());
  textio::record_buffer().length = record.size();
  // Set to zero right before the write, so that only the calls of write_record are counted.
  console.write_calls = 0;
  textio::write_record(out);
  // 300 bytes and the CR LF make 302: one piece of 256 and one of 46. A line end sent on its own
  // would make a third call.
  EXPECT_EQ(console.write_calls, 2);
  EXPECT_EQ(console.out, record + "\r\n");
}

TEST_F(UnitsTest, ConsoleLinesAreCutTo254Characters) {
  console.set_input(std::string(300, 'a') + "\nnext\n");
  textio::Unit& in = textio::find_unit(textio::console_unit, textio::Direction::read);
  textio::read_record(in);
  // The 46 characters past the limit are dropped. They do not come back as a record of their own,
  // as the next read shows.
  EXPECT_EQ(current_record(), std::string(254, 'a'));
  textio::read_record(in);
  EXPECT_EQ(current_record(), "next");
}

TEST(ConsoleUnits, AFailedConsoleWriteIsReportedWithTheSystemError) {
  const struct {
    const char* name;
    int error;  // what the failed write leaves in errno
    const char* message;
  } cases[] = {
      {"the system's error", EPIPE, "Broken pipe"},
      {"no error given", 0, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A console of its own for each case, set to fail before any statement runs.
    FakeConsole failing;
    failing.fail_writes(textio::Stream::standard_output, c.error);
    // Clears what the case before left: with EPIPE still in errno, the second case could not show
    // that a failure giving no error is reported as an input/output error.
    errno = 0;
    const std::string report = testsupport::report_of_failed_run(failing, [] {
      textio::start_write(textio::console_unit);
      textio::put_item(std::string_view(" A RECORD"));
      textio::finish_write();
    });
    EXPECT_EQ(report, std::string("? System Error:\n? ") + c.message + "\n? WRITE(UNIT=*,...\n");
    EXPECT_EQ(failing.out, "");
  }
}

TEST(TabSize, FromTheEnvironmentValue) {
  // Digits are taken up to the first other character, after at most a sign; a leading blank is not
  // skipped, so " 4" gives the default 8. So do zero, negative values and anything above
  // 2147483647. The last two values differ by one leading zero only, and the longer one gives 8:
  // the length of the digits is limited too, not just their value.
  const struct {
    const char* value;
    std::int32_t expected;
  } cases[] = {
      {nullptr, 8},   {"", 8},      {"4", 4},        {"+4", 4},         {"4x", 4},
      {"0", 8},       {"-3", 8},    {" 4", 8},       {"x", 8},          {"+", 8},
      {"2147483647", 2147483647},   {"2147483648", 8}, {"99999999999999999999", 8},
      {"0000000000000000012", 12},  {"00000000000000000012", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    EXPECT_EQ(textio::tab_size_from(c.value), c.expected);
  }
}

// The second argument is the size needed. 1000 fits in 1024 and changes nothing; 1025 takes one
// step to 9216, which 9216 itself still fits; 9217 takes two. A need too large to round up gives
// 0, which callers must take as a failure and not as a capacity.
TEST(RecordGrowth, InStepsOf8192) {
  EXPECT_EQ(textio::grown_capacity(1024, 1000), 1024u);
  EXPECT_EQ(textio::grown_capacity(1024, 1025), 1024u + 8192u);
  EXPECT_EQ(textio::grown_capacity(1024, 1024 + 8192), 1024u + 8192u);
  EXPECT_EQ(textio::grown_capacity(1024, 1024 + 8193), 1024u + 2 * 8192u);
  EXPECT_EQ(textio::grown_capacity(1024, SIZE_MAX), 0u);
  // A large buffer doubles, still by whole steps.
  EXPECT_EQ(textio::grown_capacity(1024 + 10 * 8192, 1024 + 10 * 8192 + 1), 1024u + 20 * 8192u);
  // Doubling is only the least growth: a need of 35 steps is beyond twice the 10 steps held, so it
  // is met directly.
  EXPECT_EQ(textio::grown_capacity(1024 + 10 * 8192, 1024 + 35 * 8192), 1024u + 35 * 8192u);
}

}  // namespace
