// Free-format input: the pure conversions, then whole input statements at
// the console and on a data file, read through the record layer.

#include "textio/free_format_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/failed_run.h"
#include "support/in_process.h"
#include "textio/run_time_errors.h"
#include "textio/units.h"

namespace {

using testsupport::report_of_failed_run;
using textio::ReadFormat;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

const float plus_infinity = std::numeric_limits<float>::infinity();
const float all_bits_nan = from_bits(0xFFFFFFFFu);

// ---------------------------------------------------------------------------
// parse_int32

struct IntCase {
  const char* text;
  std::optional<std::int32_t> expected;  // empty: the character test fails
};

TEST(FreeFormatInputParseInt32, AcceptsSignedDigitsAndWrapsIn32Bits) {
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"-15", -15},
      {"+", 0},
      {"-", 0},
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483649", 2147483647},
      {"4294967297", 1},
      {"99999999999", 1215752191},
      {"000000000000000000000000000012", 12},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textio::parse_int32(c.text), c.expected);
  }
}

TEST(FreeFormatInputParseInt32, RefusesEveryOtherCharacter) {
  const char* const texts[] = {"3.0",
                               "1E3",
                               "12abc",
                               "'12'",
                               "1+2",
                               "--1",
                               "+-1",
                               "1 2",
                               "0x10",
                               "\x01"
                               "1"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(textio::parse_int32(text), std::nullopt);
  }
  EXPECT_EQ(textio::parse_int32(std::string_view("1\0", 2)), std::nullopt);
  EXPECT_EQ(textio::parse_int32("1\xB9"), std::nullopt);  // no byte above 127 is a digit
}

// ---------------------------------------------------------------------------
// parse_real32

struct RealCase {
  const char* name;
  std::string text;
  std::uint32_t expected_bits;
};

void expect_reals(const std::vector<RealCase>& cases) {
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<float> v = textio::parse_real32(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(bits(*v), c.expected_bits) << "read " << *v;
  }
}

TEST(FreeFormatInputParseReal32, ReadsMantissaExponentAndSpecialTexts) {
  expect_reals({
      {"E sign digits", "1.5E+00", bits(1.5f)},
      {"lower e", "1.5e0", bits(1.5f)},
      {"D", "1.5D0", bits(1.5f)},
      {"lower d", "1.5d0", bits(1.5f)},
      {"sign right after the mantissa", "1.5+3", bits(1500.0f)},
      {"minus right after the mantissa", "1.5-3", bits(0.0015f)},
      {"one tenth", "0.1", bits(0.1f)},
      {"fraction only", ".5", bits(0.5f)},
      {"point at the end", "5.", bits(5.0f)},
      {"point alone", ".", bits(0.0f)},
      {"minus alone", "-", bits(-0.0f)},
      {"plus alone", "+", bits(0.0f)},
      {"exponent alone", "E5", bits(0.0f)},
      {"second point ends the value", "1.2.3", bits(1.2f)},
      {"point after the exponent ends it", "1E5.5", bits(1e5f)},
      {"E without digits", "2.5E", bits(2.5f)},
      {"letters after the exponent digits", "2.5E1E", bits(25.0f)},
      {"two signs: the second starts the exponent", "--5", bits(-0.0f)},
      {"negative", "-12.25", bits(-12.25f)},
      {"coordinate", "-0.8164966", bits(-0.8164966f)},
      {"above the largest real", "3.5E38", bits(plus_infinity)},
      {"largest real", "3.4028235E38", bits(std::numeric_limits<float>::max())},
      {"smallest subnormal", "1E-45", bits(std::numeric_limits<float>::denorm_min())},
      {"below half the smallest subnormal", "1E-46", bits(0.0f)},
      {"beyond the double range", "1E309", bits(plus_infinity)},
      {"negative beyond the double range", "-1E400", bits(-plus_infinity)},
      {"far below the double range", "1E-400", bits(0.0f)},
      {"INF", "INF", bits(plus_infinity)},
      {"Infinity", "Infinity", bits(plus_infinity)},
      {"-inf", "-inf", bits(-plus_infinity)},
      {"I with anything after it", "+Ixyz;", bits(plus_infinity)},
      {"NaN", "NaN", 0xFFFFFFFFu},
      {"n", "n", 0xFFFFFFFFu},
      {"negative NaN keeps all bits set", "-nothing at all", 0xFFFFFFFFu},
  });
}

TEST(FreeFormatInputParseReal32, KeepsTwentySignificantDigitsAndCountsTheRest) {
  expect_reals({
      {"digits past the room before the point count as tens", "123456789012345678901234567890",
       bits(123456789012345678901234567890.0f)},
      {"digits past the room after the point are dropped", "0.12345678901234567890123",
       bits(0.12345678901234567890123f)},
      {"leading zeros take no room", "0000000000000000000000000001.5", bits(1.5f)},
      {"zeros of the fraction before a digit", "0." + std::string(44, '0') + "1401298",
       bits(std::numeric_limits<float>::denorm_min())},
      {"zeros at the end of the fraction", "2.500000000000000000000000000000000", bits(2.5f)},
      // Exactly the midpoint of two 32-bit reals: it ties to the even one only
      // while the trailing zeros stay out of M, which then needs no cut.
      {"zeros at the end of a midpoint", "32768.0058593750000", 0x47000002u},
      {"the same after twenty leading zeros", std::string(20, '0') + "32768.0058593750000",
       0x47000002u},
      {"a digit after the room ran out among zeros", "1.0000000000000000000000000009", bits(1.0f)},
      {"20000 zeros brought in one by one", "0." + std::string(20000, '0') + "1E20001", bits(1.0f)},
      {"20000 dropped digits counted", "1" + std::string(20000, '0') + "E-20000", bits(1.0f)},
  });
}

TEST(FreeFormatInputParseReal32, LeadingZerosChangeNothing) {
  // Leading zeros keep M at 0 and take no part in the value; twenty of them
  // also make the mantissa long, so both ways of reading a mantissa meet here.
  std::mt19937 random(12345);
  const char* const exponents[] = {"", "", "E-5", "e+12", "D-40", "-3", "E38", "E-45"};
  for (int i = 0; i < 20000; ++i) {
    std::string tail;
    const unsigned count = random() % 22 + 1;
    const unsigned point = random() % (count + 2);  // past the end: no point
    for (unsigned j = 0; j <= count; ++j) {
      if (j == point) tail += '.';
      // Zeros often, so that runs of them stand before and after other digits.
      if (j < count) tail += random() % 3 == 0 ? '0' : static_cast<char>('0' + random() % 10);
    }
    tail += exponents[random() % 8];
    const std::string sign = random() % 2 == 0 ? "-" : "";
    const std::optional<float> plain = textio::parse_real32(sign + tail);
    const std::optional<float> padded = textio::parse_real32(sign + std::string(20, '0') + tail);
    ASSERT_TRUE(plain.has_value() && padded.has_value()) << tail;
    ASSERT_EQ(bits(*plain), bits(*padded)) << sign + tail;
  }
}

TEST(FreeFormatInputParseReal32, CutsTheMantissaTo53BitsWithoutRounding) {
  // 2^60 + 2^37 + 2^36 - 1: rounded to 53 bits it would be the midpoint
  // 2^60 + 2^37 + 2^36, whose 32-bit rounding goes up to the even 2^60 + 2^38;
  // cut to 53 bits it stays below the midpoint.
  expect_reals({{"cut below a 32-bit midpoint", "1152921710765277183", 0x5D800001u}});
}

TEST(FreeFormatInputParseReal32, WrapsExponentAndShiftIn32Bits) {
  expect_reals({
      {"exponent digits wrap", "1E4294967297", bits(10.0f)},
      {"exponent of 2^31 wraps to -2^31", "1E2147483648", bits(0.0f)},
      {"negated wrapped exponent", "1E-4294967295", bits(10.0f)},
      {"-2^31 as a magnitude of 2^31", "1E-2147483648", bits(0.0f)},
      // The 21st digit is dropped (k = 1), and 2^31 - 1 + 1 wraps to -2^31.
      {"exponent plus shift wraps", "100000000000000000000E2147483647", bits(0.0f)},
  });
}

TEST(FreeFormatInputParseReal32, TwentyDigitMantissasNeverOverflow) {
  // A mantissa of 1999999999999999 (hexadecimal) has no room: taking one more
  // digit of 6 or more would pass 2^64 and wrap to almost nothing.
  const float two_to_64 = 18446744073709551616.0f;
  expect_reals({
      {"2^64", "18446744073709551616", bits(two_to_64)},
      {"last digit 9", "18446744073709551619", bits(two_to_64)},
      {"the dropped digit in the fraction", "1844674407370955161.6E1", bits(two_to_64)},
      {"largest mantissa with room, then 9", "18446744073709551609", bits(two_to_64)},
      {"2^64 times 10^4", "184467440737095516160000", bits(184467440737095516160000.0f)},
  });
}

TEST(FreeFormatInputParseReal32, ZeroMantissaIsZeroWhateverTheExponent) {
  // Zero times an infinite power of ten would be a NaN.
  expect_reals({
      {"0E400", "0E400", bits(0.0f)},
      {"E309", "E309", bits(0.0f)},
      {"-0E400", "-0E400", bits(-0.0f)},
      {"0.000E99999", "0.000E99999", bits(0.0f)},
      {"-.E2147483647", "-.E2147483647", bits(-0.0f)},
  });
}

TEST(FreeFormatInputParseReal32, RefusesCharactersOutsideTheRealSet) {
  const std::string texts[] = {"1.5Q0",
                               "1.5;",
                               "1,5",
                               "1.5E3x",
                               "12abc",
                               "'1.5'",
                               "(1.5)",
                               "1 5",
                               "A1",
                               "1.5\x01",
                               std::string("1\0", 2),
                               "1.5\xC5"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(textio::parse_real32(text), std::nullopt);
  }
}

// ---------------------------------------------------------------------------
// Input statements

const char* const bad_character_on_console =
    "? FORTRAN Runtime Error:\n? Illegal character in numeric input\n? READ(UNIT=*,...\n";
const char* const bad_character_on_unit_1 =
    "? FORTRAN Runtime Error:\n? Illegal character in numeric input\n? READ(UNIT=1,...\n";
const char* const end_of_console_input =
    "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=*,...\n";
const char* const end_of_unit_1 =
    "? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=1,...\n";

std::int32_t read_console_integer(std::int32_t initial) {
  std::int32_t value = initial;
  textio::start_read(textio::console_unit, ReadFormat::free_format);
  textio::get_item(value);
  textio::finish_read();
  return value;
}

std::vector<float> read_point(std::size_t count, float initial) {
  std::vector<float> items(count, initial);
  textio::start_read(textio::unit_number(1), ReadFormat::free_format);
  for (float& item : items) textio::get_item(item);
  textio::finish_read();
  return items;
}

class FreeFormatInputConsole : public ::testing::Test {
 protected:
  testsupport::FakeConsole console;
};

struct ConsoleIntegerCase {
  const char* name;
  const char* lines;
  std::optional<std::int32_t> expected;  // empty: the variable keeps its value
};

TEST_F(FreeFormatInputConsole, IntegerAnswers) {
  const ConsoleIntegerCase cases[] = {
      {"blanks around", "   42   \n", 42},
      {"plus", "+7\n", 7},
      {"leading zeros", "007\n", 7},
      {"minus zero", "-0\n", 0},
      {"second value discarded", "5 6\n", 5},
      {"comma separated value discarded", "5,6\n", 5},
      {"empty and blank lines passed over", "\n      \n5\n", 5},
      {"sign alone", "-\n", 0},
      {"comma alone", ",\n", std::nullopt},
      {"blanks and a comma", "   ,\n", std::nullopt},
      {"slash", "/\n", std::nullopt},
      {"slash after blanks", "  / 5\n", std::nullopt},
      {"repeat count", "3*5\n", 5},
      {"repeat count, the value on the next line", "3*\n7\n", 7},
      {"2^32 + 1", "4294967297\n", 1},
      {"2^31", "2147483648\n", std::numeric_limits<std::int32_t>::min()},
      {"tab before the value", "\t12\n", 12},
      {"carriage return dropped", "1\r2\r\n", 12},
  };
  for (const ConsoleIntegerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The next answer shows that the statement used exactly its own lines.
    console.set_input(std::string(c.lines) + "99\n");
    EXPECT_EQ(read_console_integer(-1234), c.expected.value_or(-1234));
    EXPECT_EQ(read_console_integer(-1234), 99);
  }
}

struct ConsoleErrorCase {
  const char* name;
  const char* lines;
  const char* report;
};

TEST_F(FreeFormatInputConsole, BadAnswersAndEndOfInputEndTheRun) {
  const ConsoleErrorCase cases[] = {
      {"decimal point", "3.0\n", bad_character_on_console},
      {"exponent", "1E3\n", bad_character_on_console},
      {"letters", "12abc\n", bad_character_on_console},
      {"between apostrophes", "'12'\n", bad_character_on_console},
      {"asterisk first", "*5\n", bad_character_on_console},
      {"no line at all", "", end_of_console_input},
      {"blank lines, then no more", "\n  \n", end_of_console_input},
      {"repeat count, then no more", "3*\n", end_of_console_input},
  };
  for (const ConsoleErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    console.set_input(c.lines);
    console.err.clear();
    EXPECT_EQ(report_of_failed_run(console, [] { read_console_integer(0); }), c.report);
  }
}

TEST_F(FreeFormatInputConsole, RepeatCountEndsWithItsStatement) {
  console.set_input("3*5\n8\n");
  EXPECT_EQ(read_console_integer(0), 5);
  EXPECT_EQ(read_console_integer(0), 8);
  const textio::FreeFormatReader& reader = textio::free_format_reader();
  EXPECT_EQ(reader.repeat_count, 0);
  EXPECT_EQ(reader.value_length, 0u);
  EXPECT_FALSE(reader.ended_at_record_end);
}

TEST_F(FreeFormatInputConsole, StatementWithoutItemsReadsAndDiscardsOneLine) {
  console.set_input("17 18\n5\n");
  textio::start_read(textio::console_unit, ReadFormat::free_format);
  textio::finish_read();
  EXPECT_EQ(read_console_integer(0), 5);

  console.set_input("");
  EXPECT_EQ(report_of_failed_run(
                console, [] { textio::start_read(textio::console_unit, ReadFormat::free_format); }),
            end_of_console_input);
}

struct TextFieldCase {
  const char* name;
  const char* line;
  const char* expected;  // 25 characters
};

TEST_F(FreeFormatInputConsole, TextFieldTakesTheLineAsItStands) {
  const TextFieldCase cases[] = {
      {"30 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"10 characters", "BIPLOT.DAT", "BIPLOT.DAT               "},
      {"empty line", "", "                         "},
      {"leading blanks stay", "   data.txt", "   data.txt              "},
      {"separators and quotes are characters", "a/b,c 'd' 3*4", "a/b,c 'd' 3*4            "},
  };
  for (const TextFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    console.set_input(std::string(c.line) + "\n5\n");
    char item[26];
    std::memset(item, '#', sizeof item);
    textio::start_read(textio::console_unit, ReadFormat::text_field);
    textio::get_item(item, 25);
    textio::finish_read();
    EXPECT_EQ(std::string(item, 25), c.expected);
    EXPECT_EQ(item[25], '#');
    // What lies beyond the field is gone with its line.
    EXPECT_EQ(read_console_integer(0), 5);
  }
}

const float unchanged = -7.0f;

struct PointCase {
  const char* name;
  const char* records;
  std::vector<float> expected;  // one per item; `unchanged` for a null value
};

// Unit 1 on a data file in a temporary directory.
class FreeFormatInputFile : public ::testing::Test {
 protected:
  void open_data(const std::string& bytes) {
    dir.write_file("data.txt", bytes);
    textio::open_unit(1, "data.txt", 8);
  }

  // Each case reads one point from its records, then a point "9 9 9" that
  // shows where the statement left the file.
  void expect_points(const std::vector<PointCase>& cases) {
    for (const PointCase& c : cases) {
      SCOPED_TRACE(c.name);
      open_data(std::string(c.records) + "9 9 9\n");
      const std::vector<float> items = read_point(c.expected.size(), unchanged);
      for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(bits(items[i]), bits(c.expected[i])) << "item " << i + 1 << " is " << items[i];
      }
      EXPECT_EQ(read_point(3, unchanged), (std::vector<float>{9, 9, 9}));
      textio::close_unit(1);
    }
  }

  testsupport::FakeConsole console;
  testsupport::TempDir dir;
};

TEST_F(FreeFormatInputFile, PointsOfThreeCoordinates) {
  const float u = unchanged;
  expect_points({
      {"fourth value discarded", "1.0 2.0 3.0 4.0\n", {1, 2, 3}},
      {"point over two records", "1.0 2.0\n3.0\n", {1, 2, 3}},
      {"two commas: a null value", "1.0,,3.0\n", {1, u, 3}},
      {"slash ends the statement", "1.0 / 5.0\n", {1, u, u}},
      {"slash right after a value", "1.0/ 5.0\n", {1, u, u}},
      {"repeat count", "2*1.5 7\n", {1.5f, 1.5f, 7}},
      {"repeat count, the value on the next record", "3*\n2.5\n", {2.5f, 2.5f, 2.5f}},
      {"repeated null value", "2*,4\n", {u, u, 4}},
      {"blanks around commas", "1.0 , 2.0 ,3.0\n", {1, 2, 3}},
      {"comma joins the separator of a value at its record end", "1.0\n,2.0 3.0\n", {1, 2, 3}},
      {"comma after blank records still joins it", "1.0\n\n   \n,2.0 3.0\n", {1, 2, 3}},
      {"comma after a value followed by blanks is a null value", "1.0   \n,2.0 3.0\n", {1, u, 2}},
      {"comma, then slash", "1.0\n,/\n", {1, u, u}},
      {"joined comma, then a second comma", "1.0\n, ,3.0\n", {1, u, 3}},
      // A comma that completes the separator and ends its record
      // leaves the value to be sought on the following records.
      {"joined comma alone on its record", "1.0\n,   \n2.0 3.0\n", {1, 2, 3}},
      {"NaN, then a slash", "N/A 2 3\n", {all_bits_nan, u, u}},
      {"empty and blank records passed over", "\n    \n1 2 3\n", {1, 2, 3}},
      {"tabs between values", "1.0\t2.0\t\t3.0\n", {1, 2, 3}},
      {"one comma is a separator, not a decimal point", "1,5 0\n", {1, 5, 0}},
      {"repeated infinity", "3*-Inf\n", {-plus_infinity, -plus_infinity, -plus_infinity}},
  });
}

TEST_F(FreeFormatInputFile, RepeatCounts) {
  const float u = unchanged;
  expect_points({
      {"nested counts: the last applies", "2*3*4 9\n", {4, 4, 4, 9}},
      {"count of 1", "1*7 8\n", {7, 8}},
      {"count of 0", "0*7 8\n", {7, 8}},
      {"count wrapped to -2^31", "2147483648*7 8\n", {7, 8}},
      {"count wrapped to 2", "4294967298*7 8\n", {7, 7, 8}},
      {"count bytes are unsigned", "\xC8*7 8\n", {7, 7, 7}},
      {"count larger than the statement", "5*1.0\n", {1, 1, 1}},
      {"blank records after the asterisk", "2*\n\n  \n1.5 7\n", {1.5f, 1.5f, 7}},
      {"blanks and a comma after the asterisk", "2* ,4\n", {u, u, 4}},
      {"repeated slash", "2*/ 5\n", {u, u, u}},
      {"four items over two records", "1.0\n2.0,,4.0\n", {1, 2, u, 4}},
  });
}

TEST_F(FreeFormatInputFile, NothingOfAStatementReachesTheNext) {
  // The first statement's value ends with its record; the second statement's
  // comma must not complete that value's separator.
  open_data("1.0\n,2.0 3.0 4.0\n");
  EXPECT_EQ(read_point(1, unchanged), (std::vector<float>{1}));
  EXPECT_EQ(read_point(3, unchanged), (std::vector<float>{unchanged, 2, 3}));
}

TEST_F(FreeFormatInputFile, StatementWithoutItemsUsesOneRecord) {
  open_data("1 2 3\n4 5 6\n");
  textio::start_read(textio::unit_number(1), ReadFormat::free_format);
  textio::finish_read();
  EXPECT_EQ(read_point(3, 0), (std::vector<float>{4, 5, 6}));
}

// Coordinate j of point i in a generated file: a multiple of 1/4, exact.
float generated_coordinate(int i, int j) {
  return static_cast<float>((i * 3 + j) % 8001 - 4000) / 4.0f;
}

// A file of `points` lines of three generated coordinates.
std::string generated_file(int points, const char* line_end) {
  std::string text;
  char value[32];
  for (int i = 0; i < points; ++i) {
    for (int j = 0; j < 3; ++j) {
      std::snprintf(value, sizeof value, " %.2f", static_cast<double>(generated_coordinate(i, j)));
      text += value;
    }
    text += line_end;
  }
  return text;
}

TEST_F(FreeFormatInputFile, LfAndCrLfFilesReadAlike) {
  // Enough lines to cross several file blocks.
  const int points = 3000;
  for (const char* line_end : {"\n", "\r\n"}) {
    SCOPED_TRACE(line_end[0] == '\r' ? "CR LF" : "LF");
    open_data(generated_file(points, line_end));
    for (int i = 0; i < points; ++i) {
      const std::vector<float> point = read_point(3, 0);
      for (int j = 0; j < 3; ++j) {
        ASSERT_EQ(point[static_cast<std::size_t>(j)], generated_coordinate(i, j)) << "point " << i;
      }
    }
    textio::close_unit(1);
  }
}

TEST_F(FreeFormatInputFile, LongRecordsAndLongValues) {
  const std::string gap(30000, ' ');
  const std::string long_value = "0." + std::string(20000, '0') + "1E20001";
  open_data("1.0" + gap + "2.0\t" + gap + "3.0\n" + long_value + " " + long_value + " -" +
            long_value + "\n");
  EXPECT_EQ(read_point(3, 0), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(read_point(3, 0), (std::vector<float>{1, 1, -1}));
}

TEST_F(FreeFormatInputFile, UnneededLastLineNeedsNoLineEnd) {
  open_data("1 2 3\n4 5 6");
  EXPECT_EQ(read_point(3, 0), (std::vector<float>{1, 2, 3}));
}

struct FileErrorCase {
  const char* name;
  std::string bytes;
  const char* report;
  std::vector<float> filled;  // the items when the run ends
};

TEST_F(FreeFormatInputFile, BadValuesAndEndOfFileEndTheRun) {
  const float u = unchanged;
  const std::vector<FileErrorCase> cases = {
      {"letter Q", "1.5Q0 2 3\n", bad_character_on_unit_1, {u, u, u}},
      {"semicolon after the second value", "1 1.5; 3\n", bad_character_on_unit_1, {1, u, u}},
      {"control character belongs to the value", "1 2\x0c 3\n", bad_character_on_unit_1, {1, u, u}},
      {"NUL belongs to the value", std::string("1 2 3\0\n", 7), bad_character_on_unit_1, {1, 2, u}},
      {"file ends before the third value", "1.0 2.0\n", end_of_unit_1, {1, 2, u}},
      {"needed last line without a line end", "1.0 2.0 3.0", end_of_unit_1, {u, u, u}},
      {"third value on a line without a line end", "1.0 2.0\n3.0", end_of_unit_1, {1, 2, u}},
      {"empty file", "", end_of_unit_1, {u, u, u}},
  };
  for (const FileErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    console.err.clear();
    open_data(c.bytes);
    std::vector<float> items(3, unchanged);
    EXPECT_EQ(report_of_failed_run(console,
                                   [&] {
                                     textio::start_read(textio::unit_number(1), ReadFormat::free_format);
                                     for (float& item : items) textio::get_item(item);
                                     textio::finish_read();
                                   }),
              c.report);  // the report has closed unit 1
    EXPECT_EQ(items, c.filled);
  }
}

// The returning form, on a reader and records of its own: the same values
// as the statements take, where each begins, and the supplier's error handed
// back instead of ending the run.
struct Records {
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::string current;

  static std::int32_t read(void* self, textio::RecordBuffer& record) {
    Records& r = *static_cast<Records*>(self);
    if (r.next == r.lines.size()) return textio::error_read_past_end;
    r.current = r.lines[r.next++];
    record = {r.current.data(), r.current.size(), r.current.size(), 0};
    return 0;
  }
};

struct ScannedValue {
  std::int32_t code;
  const char* text;  // nullptr: a null value
  std::size_t start;
};

TEST(FreeFormatInputReturningForm, ValuesTheirStartsAndTheSuppliersError) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<ScannedValue> values;
  };
  const Case cases[] = {
      {"values over two records", {"1.0  -2e3", "3.5"}, {{0, "1.0", 0}, {0, "-2e3", 5}, {0, "3.5", 0}}},
      {"the end of the records", {"1.0"}, {{0, "1.0", 0}, {10013, nullptr, 0}}},
      {"a repeat count", {"2*x 4"}, {{0, "x", 2}, {0, "x", 2}, {0, "4", 4}}},
      {"a null value between commas", {"1,,3"}, {{0, "1", 0}, {0, nullptr, 2}, {0, "3", 3}}},
      {"a slash ends the values", {" 5 / 6"}, {{0, "5", 1}, {0, nullptr, 3}, {0, nullptr, 3}}},
      {"blank records passed over", {"", "   ", "  7"}, {{0, "7", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records records;
    records.lines = c.lines;
    textio::RecordBuffer record{};
    ASSERT_EQ(Records::read(&records, record), 0);
    textio::FreeFormatReader reader;
    textio::begin_items(reader);
    for (const ScannedValue& expected : c.values) {
      const std::int32_t code = textio::next_value(reader, record, {&Records::read, &records});
      EXPECT_EQ(code, expected.code);
      if (code != 0) break;
      if (expected.text == nullptr) {
        EXPECT_EQ(reader.value_length, 0u);
      } else {
        EXPECT_EQ(std::string(reader.value_text, reader.value_length), expected.text);
      }
      EXPECT_EQ(reader.value_start, expected.start);
    }
    textio::release_value_text(reader);
  }
}

}  // namespace
