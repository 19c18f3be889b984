// The three-line report that ends a failed run.

#include "textio/run_time_errors.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/failed_run.h"
#include "support/in_process.h"

namespace {

using testsupport::FakeConsole;
using testsupport::report_of_failed_run;
using testsupport::RunEnded;
using testsupport::TempDir;

TEST(RunTimeErrorTexts, HeadingsAndMessages) {
  const struct {
    std::int32_t code;
    const char* heading;
    const char* message;
  } cases[] = {
      {10000, "FORTRAN Runtime Error:", "File not open for read"},
      {10004, "FORTRAN Runtime Error:", "Buffer allocation failed"},
      {10013, "FORTRAN Runtime Error:", "Attempt to read past end of file"},
      {10014, "FORTRAN Runtime Error:", "Bad file specification"},
      {10016, "FORTRAN Runtime Error:", "Illegal character in numeric input"},
      {10056, "FORTRAN Runtime Error:", "The ORDER argument to RESHARE is contains an illegal value"},
      {10070, "FORTRAN Runtime Error:", "Runtime memory allocation fails"},
      {ENOENT, "System Error:", "No such file or directory"},
      {EACCES, "System Error:", "Permission denied"},
      {EISDIR, "System Error:", "Is a directory"},
      {ENOSPC, "System Error:", "No space left on device"},
      {10071, "System Error:", "Unknown error 10071"},
      {9999, "System Error:", "Unknown error 9999"},
      {-3, "System Error:", "Unknown error -3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    char scratch[32];
    EXPECT_EQ(textio::error_heading(c.code), c.heading);
    EXPECT_EQ(textio::error_message(c.code, scratch), c.message);
  }
}

// The system's texts are those of the C locale, whichever way the C library
// gives them, for known and unknown codes alike.
TEST(RunTimeErrorTexts, SystemMessagesAreTheCLocaleTexts) {
  const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  ASSERT_NE(c_locale, locale_t{});
  std::vector<std::int32_t> codes = {-3, -1, 9999, 10071, 65535};
  for (std::int32_t code = 0; code < 300; ++code) codes.push_back(code);  // past the last known
  for (const std::int32_t code : codes) {
    SCOPED_TRACE(code);
    char scratch[32];
    EXPECT_EQ(textio::error_message(code, scratch), strerror_l(code, c_locale));
  }
  freelocale(c_locale);
}

TEST(RunTimeErrorTexts, StatementKindNames) {
  using textio::StatementKind;
  const struct {
    StatementKind kind;
    const char* name;
  } cases[] = {
      {StatementKind::rewind, "REWIND"}, {StatementKind::backspace, "BACKSPACE"},
      {StatementKind::open, "OPEN"},     {StatementKind::close, "CLOSE"},
      {StatementKind::inquire, "INQUIRE"}, {StatementKind::read, "READ"},
      {StatementKind::write, "WRITE"},   {StatementKind::endfile, "ENDFILE"},
      // A kind outside the table is never read past its end.
      {static_cast<StatementKind>(8), "REWIND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textio::statement_kind_name(c.kind), c.name);
  }
}

TEST(RunTimeErrorReport, ExactPiecesForTextLayerAndSystemFailures) {
  TempDir dir;
  FakeConsole console;
  EXPECT_EQ(report_of_failed_run(console, [] { textio::open_unit(1, "     ", 5); }),
            "? FORTRAN Runtime Error:\n? Bad file specification\n? OPEN(UNIT=1,...\n");
  EXPECT_EQ(console.out, "");

  console.err.clear();
  console.write_calls = 0;
  EXPECT_EQ(report_of_failed_run(console, [] { textio::open_unit(2, "no/such/dir/Q.TXT", 17); }),
            "? System Error:\n? No such file or directory\n? OPEN(UNIT=2,...\n");
  EXPECT_EQ(console.write_calls, 4) << "line 3 goes out in two pieces";
  EXPECT_FALSE(dir.exists("Q.TXT"));
}

TEST(RunTimeErrorReport, NamesTheConsoleUnitAndTheLastStatement) {
  TempDir dir;
  FakeConsole console;
  console.set_input("");
  EXPECT_EQ(report_of_failed_run(console,
                      [] {
                        textio::begin_statement(textio::StatementKind::read, textio::console_unit);
                        textio::read_record(
                            textio::find_unit(textio::console_unit, textio::Direction::read));
                      }),
            "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=*,...\n");
  console.err.clear();
  textio::end_statement();
  EXPECT_EQ(report_of_failed_run(console, [] { textio::report_error(textio::error_buffer_allocation); }),
            "? FORTRAN Runtime Error:\n? Buffer allocation failed\n? REWIND(UNIT=*,...\n");
}

TEST(RunTimeErrorReport, RecordsWrittenBeforeTheFailureReachTheirFile) {
  TempDir dir;
  FakeConsole console;
  textio::open_unit(2, "Q.TXT", 5);
  textio::Unit* unit = textio::lookup_unit(2);
  textio::reserve_record(6);
  std::string(" first").copy(textio::record_buffer().data, 6);
  textio::record_buffer().length = 6;
  textio::write_record(*unit);
  report_of_failed_run(console, [] { textio::report_error(textio::error_read_past_end); });
  EXPECT_EQ(dir.read_file("Q.TXT"), " first\r\n");
}

TEST(StopRun, WritesTheStopRecordAndEndsWithStatusZero) {
  TempDir dir;
  const struct {
    std::string message;
    std::string expected;
  } cases[] = {{" ", " STOP  \n"}, {"", " STOP\n"}, {"done", " STOP done\n"}};
  for (const auto& c : cases) {
    FakeConsole console;
    try {
      textio::stop_run(c.message);
      ADD_FAILURE() << "stop_run returned";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.status, 0);
    }
    EXPECT_EQ(console.err, c.expected);
    EXPECT_EQ(console.out, "");
  }
}

}  // namespace
