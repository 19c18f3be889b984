// Free-format output: the conversions digit for digit, the writer's
// invariants over a wide sweep of bit patterns, and whole records written to
// the console and to a file.

#include "textio/free_format_output.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/composed_real.h"
#include "support/failed_run.h"
#include "support/in_process.h"
#include "textio/run_time_errors.h"
#include "textio/units.h"

// Counts the allocations made through operator new while `counting` is set.
// Weak, so that another test file replacing operator new wins without a
// clash; the test that needs the count checks first that it sees it.
namespace {
bool counting = false;
std::size_t allocation_count = 0;
}  // namespace

__attribute__((weak)) void* operator new(std::size_t size) {
  if (counting) ++allocation_count;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using textio::DigitString;

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t to_bits(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string real_text(float value) {
  char out[textio::item_buffer_size];
  const int n = textio::format_real32(value, out);
  return std::string(out, static_cast<std::size_t>(n));
}

std::string int_text(std::int32_t value) {
  char out[textio::item_buffer_size];
  const int n = textio::format_int32(value, out);
  return std::string(out, static_cast<std::size_t>(n));
}

std::string digits_text(const DigitString& d) {
  std::string s;
  for (std::uint8_t digit : d.digits) s += static_cast<char>('0' + digit);
  return s;
}

DigitString digit_string(std::string_view digits, std::int32_t exponent) {
  DigitString d{};
  for (std::size_t i = 0; i < 8; ++i) d.digits[i] = static_cast<std::uint8_t>(digits[i] - '0');
  d.exponent = exponent;
  return d;
}

// ---------------------------------------------------------------------------
// Single items

struct RealCase {
  const char* name;
  float value;
  const char* written;
};

const RealCase real_cases[] = {
    {"zero", 0.0f, "  .000000"},
    {"negative_zero", -0.0f, " -.000000"},
    {"half", 0.5f, "  .500000"},
    {"negative", -1.25f, " -1.25000"},
    {"third", 1.0f / 3.0f, "  .333333"},
    {"one", 1.0f, "  1.00000"},
    {"ten", 10.0f, "  10.0000"},
    {"tenth", 0.1f, "  .100000"},
    {"just_below_tenth_rounds_up_to_fixed", 0.09999999f, "  .100000"},
    {"just_below_tenth_neighbour", 0.099999994f, "  .100000"},
    {"below_tenth_after_rounding", 0.0999999f, "  9.999990E-02"},
    {"seven_digits_cut_to_six", 123456.7f, "  123457."},
    {"largest_six_digit", 999999.4f, "  999999."},
    {"second_rounding_adds_digit_at_million", 999999.5f, "  1000000."},
    {"second_rounding_adds_digit_below_one", 0.9999996f, "  1.000000"},
    {"second_rounding_adds_digit_below_ten", 9.999996f, "  10.00000"},
    {"second_rounding_adds_digit_below_1e5", 99999.99f, "  100000.0"},
    {"million", 1000000.0f, "  1.000000E+06"},
    {"above_million", 1234567.0f, "  1.234567E+06"},
    {"small", 1.0e-5f, "  1.000000E-05"},
    {"negative_small", -0.05f, " -5.000000E-02"},
    {"huge", 3.4e38f, "  3.400000E+38"},
    {"largest", std::numeric_limits<float>::max(), "  3.402823E+38"},
    {"smallest_normal", std::numeric_limits<float>::min(), "  1.175494E-38"},
    {"smallest_subnormal", from_bits(0x00000001u), "  1.401298E-45"},
    {"largest_subnormal", from_bits(0x007FFFFFu), "  1.175494E-38"},
    {"normalizing_constant", 6.928203f, "  6.92820"},
    // The digits are those of the double quotient, cut after the eighth:
    // 10.09375 / 10 is 1.00937499999..., so the tie never shows.
    {"exact_tie_in_fixed_form", 10.09375f, "  10.0937"},
    {"exact_tie_in_exponent_form", 1000001.5f, "  1.000001E+06"},
    // Half up on the truncated digits, where a correctly rounded conversion
    // would round down.
    {"eighth_digit_decides_upwards", 0x1.35810cp-110f, "  9.313800E-34"},
    {"positive_infinity", std::numeric_limits<float>::infinity(), "  INF"},
    {"negative_infinity", -std::numeric_limits<float>::infinity(), " -INF"},
    {"nan", from_bits(0x7FC00000u), "  NaN"},
    {"default_nan_sign_set", from_bits(0xFFC00000u), " -NaN"},
    {"signalling_nan_lowest_payload", from_bits(0x7F800001u), "  NaN"},
};

TEST(FreeFormatOutputReal, WritesTheItem) {
  for (const RealCase& c : real_cases) EXPECT_EQ(real_text(c.value), c.written) << c.name;
}

TEST(FreeFormatOutputInt, WritesTheItem) {
  const struct {
    std::int32_t value;
    const char* written;
  } cases[] = {
      {3, "  3"},
      {45, "  45"},
      {0, "  0"},
      {-7, " -7"},
      {10, "  10"},
      {-1000000, " -1000000"},
      {2147483647, "  2147483647"},
      {std::numeric_limits<std::int32_t>::min(), " -2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(int_text(c.value), c.written) << c.value;
}

// ---------------------------------------------------------------------------
// The digit string and its rounding

TEST(FreeFormatOutputDigits, MakeDigits) {
  const struct {
    float value;
    const char* digits;
    std::int32_t exponent;
  } cases[] = {
      {0.5f, "50000000", 0},
      {123456.7f, "12345670", 6},  // x = 1.2345670312499998...
      {1.0e-5f, "99999997", -5},
      {0.0f, "00000000", 0},
      {-0.0f, "00000000", 0},
      {-2.5f, "25000000", 1},
      {1.0f, "10000000", 1},
      {10.0f, "10000000", 2},
      {8.0f, "80000000", 1},
      {10.09375f, "10093749", 2},
      {1000001.5f, "10000014", 7},
      {std::numeric_limits<float>::max(), "34028234", 39},
      {from_bits(0x00000001u), "14012984", -44},
      {1.0e38f, "99999996", 38},
      // The powering's own roundings of 10^37 and 10^34 show in the eighth
      // digit; a correctly rounded power gives 56432880 and 93137998.
      {0x1.800ff2p-121f, "56432881", -36},
      {0x1.35810cp-110f, "93137999", -33},
  };
  for (const auto& c : cases) {
    const DigitString d = textio::make_digits(c.value);
    EXPECT_EQ(digits_text(d), c.digits) << c.value;
    EXPECT_EQ(d.exponent, c.exponent) << c.value;
  }
}

TEST(FreeFormatOutputDigits, RoundDigits) {
  const struct {
    const char* digits;
    std::int32_t exponent;
    std::int32_t position;
    const char* rounded;
    std::int32_t rounded_exponent;
  } cases[] = {
      {"12345678", 3, 0, "12345678", 3},    // no position: unchanged
      {"99999999", 3, -4, "99999999", 3},
      {"12345478", 3, 6, "12345478", 3},    // digit 4: unchanged
      {"12345578", 3, 6, "12346078", 3},    // digit 5: up, later digits kept
      {"12349958", 3, 7, "12350008", 3},    // the carry runs over nines
      {"99999950", 6, 7, "10000000", 7},    // past d1: one more digit
      {"99999997", -5, 3, "10099997", -4},  // 1.0E-5 at its first rounding
      {"50000000", 0, 1, "10000000", 1},    // position 1 carries at once
      {"40000000", 0, 1, "40000000", 0},
      {"12345679", 2, 14, "12345680", 2},   // positions past 8 look at d8
      {"12345674", 2, 9, "12345674", 2},
  };
  for (const auto& c : cases) {
    const DigitString r = textio::round_digits(digit_string(c.digits, c.exponent), c.position);
    EXPECT_EQ(digits_text(r), c.rounded) << c.digits << " at " << c.position;
    EXPECT_EQ(r.exponent, c.rounded_exponent) << c.digits << " at " << c.position;
  }
}

// ---------------------------------------------------------------------------
// The sweep: invariants over a large deterministic set of bit patterns.

// Every exponent with structured and pseudo-random fractions, and the
// neighbourhoods of every power of ten and of the form boundaries.
std::vector<std::uint32_t> sweep_patterns() {
  std::vector<std::uint32_t> patterns;
  std::uint32_t state = 0x2545F491u;
  const auto next_random = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  const std::uint32_t fractions[] = {0u,        1u,        2u,        0x3FFFFFu,
                                     0x400000u, 0x400001u, 0x7FFFFEu, 0x7FFFFFu};
  for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
    for (std::uint32_t fraction : fractions) patterns.push_back(exponent << 23 | fraction);
    for (int i = 0; i < 248; ++i) patterns.push_back(exponent << 23 | (next_random() & 0x7FFFFFu));
  }

  std::vector<float> centres = {0.1f,       1.0f,       1.0e6f,     0.09999995f, 0.9999995f,
                                9.999995f,  99999.995f, 999999.5f,  999999.95f};
  for (int n = -45; n <= 38; ++n) {
    const std::string power = "1e" + std::to_string(n);
    centres.push_back(std::strtof(power.c_str(), nullptr));
  }
  for (float centre : centres) {
    const std::int64_t bits = to_bits(centre);
    for (std::int64_t step = -256; step <= 256; ++step) {
      const std::int64_t b = bits + step;
      if (b >= 0 && b < 0x7F800000) patterns.push_back(static_cast<std::uint32_t>(b));
    }
  }

  const std::size_t positive = patterns.size();
  for (std::size_t i = 0; i < positive; ++i) patterns.push_back(patterns[i] | 0x80000000u);
  return patterns;
}

// 10^n for the check of the written value.
long double power10(int n) { return std::pow(10.0L, static_cast<long double>(n)); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Empty when the written item keeps the writer's rules, else what is wrong.
std::string check_written(std::uint32_t bits, const char* out, int n) {
  const float value = from_bits(bits);
  const bool negative = (bits >> 31) != 0;
  if (out[0] != ' ' || out[1] != (negative ? '-' : ' ')) return "sign lead";

  if ((bits & 0x7F800000u) == 0x7F800000u) {
    const char* word = (bits & 0x007FFFFFu) == 0 ? "INF" : "NaN";
    if (n != 5 || std::memcmp(out + 2, word, 3) != 0) return "infinity or NaN";
    return {};
  }

  const std::string_view field(out + 2, static_cast<std::size_t>(n - 2));
  const bool exponent_form = field.find('E') != std::string_view::npos;
  // Fixed form for zero and from 0.1 (after rounding to seven places after
  // the point) up to below 1000000 (after rounding to seven digits).
  const double magnitude = std::fabs(static_cast<double>(value));
  const bool fixed_wanted =
      magnitude == 0.0 || (magnitude >= 0.09999995 && magnitude < 999999.95);
  if (exponent_form == fixed_wanted) return "form";

  long double mantissa = 0;
  int last_digit_power = 0;
  if (exponent_form) {
    // d.ddddddE+dd, the first digit not zero.
    if (n != 14) return "exponent form length";
    if (field[0] < '1' || field[0] > '9' || field[1] != '.' || field[8] != 'E' ||
        (field[9] != '+' && field[9] != '-') || !is_digit(field[10]) || !is_digit(field[11]))
      return "exponent form layout";
    for (int i = 0; i < 8; ++i) {
      if (i == 1) continue;
      if (!is_digit(field[i])) return "exponent form digit";
      mantissa = mantissa * 10 + (field[i] - '0');
    }
    int x = (field[10] - '0') * 10 + (field[11] - '0');
    if (field[9] == '-') x = -x;
    last_digit_power = x - 6;
  } else {
    // Integer digits (none below 1, no leading zero), the point, the rest:
    // six or seven digits in all.
    if (n != 9 && n != 10) return "fixed form length";
    if (field[0] == '0') return "leading zero";
    const std::size_t point = field.find('.');
    if (point == std::string_view::npos) return "no point";
    for (std::size_t i = 0; i < field.size(); ++i) {
      if (i == point) continue;
      if (!is_digit(field[i])) return "fixed form digit";
      mantissa = mantissa * 10 + (field[i] - '0');
    }
    last_digit_power = -static_cast<int>(field.size() - point - 1);
  }

  // Eight digits cut, then half up on one: within 0.6 of the last written
  // digit's unit.
  const long double exact = std::fabs(static_cast<long double>(value));
  const long double in_units = exact / power10(last_digit_power);
  if (std::fabs(in_units - mantissa) > 0.6L) return "value";
  return {};
}

// The item composed step by step from make_digits and round_digits.
std::string composed_text(float value) {
  char out[textio::item_buffer_size];
  const int n = testsupport::composed_real(value, out);
  return std::string(out, static_cast<std::size_t>(n));
}

TEST(FreeFormatOutputSweep, EveryPatternKeepsTheWritersRules) {
  const std::vector<std::uint32_t> patterns = sweep_patterns();
  int failures = 0;
  for (std::uint32_t bits : patterns) {
    char out[textio::item_buffer_size];
    const int n = textio::format_real32(from_bits(bits), out);
    std::string problem = check_written(bits, out, n);
    const std::string written(out, static_cast<std::size_t>(n));
    if (problem.empty() && written != composed_text(from_bits(bits)))
      problem = "differs from make_digits and round_digits";
    if (problem.empty() && (bits >> 31) != 0) {
      // The negative value reads as the positive one behind its sign lead.
      char positive[textio::item_buffer_size];
      const int m = textio::format_real32(from_bits(bits & 0x7FFFFFFFu), positive);
      if (m != n || std::memcmp(out + 2, positive + 2, static_cast<std::size_t>(n - 2)) != 0)
        problem = "sign changes the digits";
    }
    if (!problem.empty()) {
      ADD_FAILURE() << problem << ": bits " << std::hex << bits << " written \""
                    << std::string(out, static_cast<std::size_t>(n)) << '"';
      if (++failures == 20) return;
    }
  }
}

// A run of reals gives the items format_real32 gives, one after the other,
// on every vector unit this machine has: for runs of every length up to
// several vectors (whole vectors and part of one), contiguous and at a
// stride, and writing nothing past its room.
TEST(FreeFormatOutputSweep, RunsGiveWhatFormatReal32Gives) {
  const std::vector<std::uint32_t> patterns = sweep_patterns();
  std::vector<float> values;
  for (std::uint32_t bits : patterns) values.push_back(from_bits(bits));
  constexpr std::size_t longest_run = 40;
  constexpr char untouched = '#';
  for (const textio::VectorUnit unit :
       {textio::VectorUnit::baseline, textio::VectorUnit::avx2, textio::VectorUnit::avx512}) {
    if (!textio::vector_unit_available(unit)) continue;
    SCOPED_TRACE(static_cast<int>(unit));
    for (const std::size_t stride : {std::size_t{1}, std::size_t{3}}) {
      std::size_t count = 0;
      for (std::size_t n = 0; n + longest_run * stride <= values.size(); n += longest_run * stride) {
        count = count % longest_run + 1;  // 1 to longest_run in turn
        std::string expected;
        for (std::size_t i = 0; i < count; ++i) expected += real_text(values[n + i * stride]);
        std::string out((count + 1) * textio::item_buffer_size, untouched);
        const std::size_t length = textio::format_real32_run(&values[n], count, stride, out.data(), unit);
        ASSERT_EQ(out.substr(0, length), expected) << "run of " << count << " from bits " << std::hex
                                                   << to_bits(values[n]);
        ASSERT_EQ(out.find_first_not_of(untouched, count * textio::item_buffer_size), std::string::npos)
            << "written past the room of " << count << " items";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Statements: whole records on the console and in a file.

using Item = std::variant<std::string_view, std::int32_t, float>;

void write_statement(textio::UnitDesignation unit, const std::vector<Item>& items) {
  textio::start_write(unit);
  for (const Item& item : items) std::visit([](auto value) { textio::put_item(value); }, item);
  textio::finish_write();
}

// The bytes the statements give on the console.
std::string on_console(const std::vector<std::vector<Item>>& statements) {
  testsupport::FakeConsole console;
  for (const auto& items : statements) write_statement(textio::console_unit, items);
  return console.out;
}

// The bytes the statements leave in a file written on unit 2.
std::string in_file(const std::vector<std::vector<Item>>& statements) {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  textio::open_unit(2, "Q.TXT", 5);
  for (const auto& items : statements) write_statement(textio::unit_number(2), items);
  textio::close_unit(2);
  EXPECT_EQ(console.out, "");
  return dir.read_file("Q.TXT");
}

const std::string name_of_25 = "BIPLOTS" + std::string(18, ' ');

struct RecordCase {
  const char* name;
  std::vector<Item> items;
  std::string record;  // without its line end
};

const std::vector<RecordCase>& record_cases() {
  static const std::vector<RecordCase> cases = {
      {"prompt", {std::string_view(" ENTER NO. OF DIMENSIONS")}, "  ENTER NO. OF DIMENSIONS"},
      {"empty_statement", {}, " "},
      {"two_integers", {3, 45}, "   3  45"},
      {"text_then_real",
       {std::string_view(" NORMALIZING CONSTANT = "), 6.928203f},
       "  NORMALIZING CONSTANT =   6.92820"},
      {"integer_and_reals", {2, 0.6123724f, 0.0f, 1.4142135f}, "   2  .612372  .000000  1.41421"},
      {"text_keeps_trailing_blanks", {std::string_view(name_of_25)}, " " + name_of_25},
      {"texts_after_a_number", {7, std::string_view(" X"), std::string_view("Y")}, "   7  XY"},
      {"negative_abuts", {0.5f, -0.5f}, "   .500000 -.500000"},
      {"number_after_text", {std::string_view("A"), -1, std::string_view("B")}, " A -1 B"},
      {"empty_text", {std::string_view("")}, " "},
      {"twelve_reals",
       {1.0f, 0.5f, -0.5f, 0.0f, 0.70710678f, -0.70710678f, 0.05f, 123.456f, 1.0e-5f, -3.0f,
        0.9999996f, 99999.99f},
       "   1.00000  .500000 -.500000  .000000  .707107 -.707107  5.000000E-02  123.456"
       "  1.000000E-05 -3.00000  1.000000  100000.0"},
  };
  return cases;
}

TEST(FreeFormatOutputRecord, OneRecordPerStatement) {
  for (const RecordCase& c : record_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(on_console({c.items}), c.record + "\r\n");
    EXPECT_EQ(in_file({c.items}), c.record + "\r\n");
  }
}

TEST(FreeFormatOutputRecord, TwelveRealsMakeOneRecordOf121Characters) {
  const RecordCase& twelve = record_cases().back();
  ASSERT_STREQ(twelve.name, "twelve_reals");
  for (const std::string& written : {on_console({twelve.items}), in_file({twelve.items})}) {
    EXPECT_EQ(written.size(), 121u + 2u);
    EXPECT_EQ(written.find("\r\n"), 121u) << "one record, ended once";
  }
}

TEST(FreeFormatOutputRecord, NothingIsCarriedToTheNextStatement) {
  // The first statement ends after a number; the next text still follows the
  // new record's opening blank directly.
  const std::vector<std::vector<Item>> statements = {
      {std::string_view("N ="), 5}, {std::string_view("A")}, {}, {1.0f}};
  const std::string expected = " N =  5\r\n A\r\n \r\n   1.00000\r\n";
  EXPECT_EQ(on_console(statements), expected);
  EXPECT_EQ(in_file(statements), expected);
}

std::vector<Item> many_reals(int count) {
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) {
    // Weights, distances, tiny and huge values, zeros: every field length.
    const float values[] = {0.25f * static_cast<float>(i % 9) - 1.0f,
                            static_cast<float>(i) * 3.75f, 1.5e-7f * static_cast<float>(i + 1),
                            -2.0e9f * static_cast<float>(i), 0.0f};
    items.emplace_back(values[i % 5]);
  }
  return items;
}

TEST(FreeFormatOutputRecord, FiveHundredRealsAreOneRecord) {
  const std::vector<Item> items = many_reals(500);
  std::string expected = " ";
  for (const Item& item : items) expected += real_text(std::get<float>(item));
  expected += "\r\n";
  ASSERT_GT(expected.size(), 4000u);  // more than one console block, more than 1024

  const std::string console = on_console({items});
  EXPECT_EQ(console, expected);
  EXPECT_EQ(console.find("\r\n"), console.size() - 2);
  EXPECT_EQ(in_file({items}), expected);
}

// A run of reals across a matrix row gives what one put_item per value
// gives, with any stride, and nothing for an empty run.
TEST(FreeFormatOutputRecord, ARunOfRealsIsOnePutItemPerValue) {
  std::vector<float> matrix;
  for (int n = 0; n < 3 * 9000; ++n) matrix.push_back(static_cast<float>(n % 17) * 0.37f - 3.0f);
  for (const std::size_t stride : {std::size_t{1}, std::size_t{3}}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{5}, std::size_t{9000}}) {
      SCOPED_TRACE(testing::Message() << "stride " << stride << ", count " << count);
      std::string expected = " ";
      for (std::size_t n = 0; n < count; ++n) expected += real_text(matrix[n * stride]);
      expected += "\r\n";
      {
        testsupport::FakeConsole console;
        textio::start_write(textio::console_unit);
        textio::put_items(matrix.data(), count, stride);
        textio::finish_write();
        EXPECT_TRUE(console.out == expected);
      }
      testsupport::TempDir dir;
      testsupport::FakeConsole console;
      textio::open_unit(2, "Q.TXT", 5);
      textio::start_write(textio::unit_number(2));
      textio::put_items(matrix.data(), count, stride);
      textio::finish_write();
      textio::close_unit(2);
      EXPECT_TRUE(dir.read_file("Q.TXT") == expected);
    }
  }
}

// ---------------------------------------------------------------------------
// The record-length rule, with small limits set on the unit.

struct LimitCase {
  const char* name;
  std::int32_t limit;
  std::vector<Item> items;
  std::string written;  // every record with its line end
};

const std::vector<LimitCase>& limit_cases() {
  static const std::vector<LimitCase> cases = {
      // A number that goes past the limit moves to a record of its own,
      // sign lead included.
      {"number_moves_to_next_record", 20, {123456, 123456, -123456},
       "   123456  123456\r\n  -123456\r\n"},
      {"number_may_fill_the_record", 17, {123456, 123456}, "   123456  123456\r\n"},
      {"every_number_moves", 10, {1.0f, 2.0f, 3.0f}, "   1.00000\r\n   2.00000\r\n   3.00000\r\n"},
      // A text is continued character by character.
      {"text_continues", 10, {std::string_view("ABCDEFGHIJKLMNOP")},
       " ABCDEFGHI\r\n JKLMNOP\r\n"},
      {"text_continues_twice", 5, {std::string_view("ABCDEFGHIJ")},
       " ABCD\r\n EFGH\r\n IJ\r\n"},
      {"text_filling_the_record_opens_the_next", 10, {std::string_view("ABCDEFGHI")},
       " ABCDEFGHI\r\n \r\n"},
      // The separating blank of a text after a number.
      {"full_record_before_separating_blank", 10, {1234567, std::string_view("X")},
       "   1234567\r\n X\r\n"},
      {"one_short_before_separating_blank", 10, {123456, std::string_view("X")},
       "   123456\r\n X\r\n"},
      {"room_for_blank_and_character", 10, {12345, std::string_view("XY")},
       "   12345 X\r\n Y\r\n"},
  };
  return cases;
}

// What a statement writes into a file whose unit has the given limit, and
// how large the record buffer had to grow for it.
struct Written {
  std::string bytes;
  std::size_t record_capacity;
};

Written in_file_with_limit(std::int32_t limit, const std::vector<Item>& items) {
  testsupport::TempDir dir;
  testsupport::FakeConsole console;
  textio::open_unit(2, "Q.TXT", 5);
  textio::lookup_unit(2)->record_length_limit = limit;
  write_statement(textio::unit_number(2), items);
  textio::close_unit(2);
  return {dir.read_file("Q.TXT"), textio::record_buffer().capacity};
}

TEST(FreeFormatOutputLimit, RecordsAreCutAtTheLimit) {
  for (const LimitCase& c : limit_cases()) {
    SCOPED_TRACE(c.name);
    {
      testsupport::FakeConsole console;
      textio::find_unit(textio::console_unit, textio::Direction::write).record_length_limit =
          c.limit;
      write_statement(textio::console_unit, c.items);
      EXPECT_EQ(console.out, c.written);
    }
    EXPECT_EQ(in_file_with_limit(c.limit, c.items).bytes, c.written);
  }
}

// Records far longer than the record buffer's first size move to a file in
// parts as they grow; the limit still counts the whole record.
TEST(FreeFormatOutputLimit, LongRecordsCountEveryPartTowardsTheLimit) {
  const std::string number = "  123456";
  const auto repeated = [&](int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += number;
    return s;
  };
  const std::vector<Item> numbers(10000, Item{123456});
  std::vector<Item> numbers_then_text = numbers;
  numbers_then_text.emplace_back(std::string_view("X"));
  const struct {
    const char* name;
    std::int32_t limit;
    std::vector<Item> items;
    std::string written;
  } cases[] = {
      {"no limit reached", 2147483647, numbers, " " + repeated(10000) + "\r\n"},
      {"a number crosses the limit", 1 + 8 * 9000 + 4, numbers,
       " " + repeated(9000) + "\r\n " + repeated(1000) + "\r\n"},
      {"a full record before a text's blank", 1 + 8 * 10000, numbers_then_text,
       " " + repeated(10000) + "\r\n X\r\n"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Written written = in_file_with_limit(c.limit, c.items);
    EXPECT_TRUE(written.bytes == c.written);
    EXPECT_LE(written.record_capacity, 2u * 65536u) << "the record buffer stays small";
  }
}

// A run of reals under a limit cuts its records where one put_item per value
// does: limits that every item, some items or only the parts of a long
// record reach.
TEST(FreeFormatOutputLimit, ARunOfRealsIsCutAsOnePutItemPerValue) {
  std::vector<float> row;
  for (int n = 0; n < 20000; ++n) {
    const float values[] = {0.25f * static_cast<float>(n % 9) - 1.0f, 1.5e-7f * static_cast<float>(n),
                            static_cast<float>(n) * 3.75f};
    row.push_back(values[n % 3]);
  }
  const auto written = [&](std::int32_t limit, bool one_by_one) {
    testsupport::TempDir dir;
    testsupport::FakeConsole console;
    textio::open_unit(2, "Q.TXT", 5);
    textio::lookup_unit(2)->record_length_limit = limit;
    textio::start_write(textio::unit_number(2));
    if (one_by_one) {
      for (const float value : row) textio::put_item(value);
    } else {
      textio::put_items(row.data(), row.size(), 1);
    }
    textio::finish_write();
    textio::close_unit(2);
    return Written{dir.read_file("Q.TXT"), textio::record_buffer().capacity};
  };
  for (const std::int32_t limit : {15, 23, 100, 65536 + 7, 100003, 2147483647}) {
    SCOPED_TRACE(limit);
    const Written run = written(limit, false);
    EXPECT_TRUE(run.bytes == written(limit, true).bytes);
    EXPECT_LE(run.record_capacity, 2u * 65536u) << "a long record still moves in parts";
  }
}

TEST(FreeFormatOutputErrors, NumberLongerThanTheRecordLength) {
  testsupport::FakeConsole console;
  textio::find_unit(textio::console_unit, textio::Direction::write).record_length_limit = 8;
  const std::string report = testsupport::report_of_failed_run(console, [] {
    textio::start_write(textio::console_unit);
    textio::put_item(1.0f);  // nine characters with their blank: past 8
  });
  EXPECT_NE(report.find("Attempt to write a record longer than specified record length"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("WRITE(UNIT=*,..."), std::string::npos) << report;
}

TEST(FreeFormatOutputErrors, UnitThatDoesNotAllowWriting) {
  testsupport::FakeConsole console;
  // Unit 5 is the console input unit.
  const std::string report =
      testsupport::report_of_failed_run(console, [] { textio::start_write(textio::unit_number(5)); });
  EXPECT_NE(report.find("File not open for write"), std::string::npos) << report;
  EXPECT_NE(report.find("WRITE(UNIT=5,..."), std::string::npos) << report;
  EXPECT_EQ(console.out, "");
}

// ---------------------------------------------------------------------------
// No allocation per item.

TEST(FreeFormatOutputAllocation, ItemsAreWrittenWithoutAllocating) {
  counting = true;
  allocation_count = 0;
  ::operator delete(::operator new(16));
  counting = false;
  if (allocation_count != 1) GTEST_SKIP() << "operator new is not counted in this build";

  const std::vector<Item> items = [] {
    std::vector<Item> v = many_reals(300);
    for (int i = 0; i < 100; ++i) {
      v.emplace_back(std::string_view(" WEIGHT "));
      v.emplace_back(i * 7919 - 400000);
    }
    return v;
  }();

  testsupport::FakeConsole console;
  // The first statement lets the record grow to the size it needs.
  write_statement(textio::console_unit, items);

  textio::start_write(textio::console_unit);
  allocation_count = 0;
  counting = true;
  for (const Item& item : items) std::visit([](auto value) { textio::put_item(value); }, item);
  counting = false;
  textio::finish_write();
  EXPECT_EQ(allocation_count, 0u);
  EXPECT_EQ(console.out.substr(0, console.out.size() / 2),
            console.out.substr(console.out.size() / 2));
}

}  // namespace
