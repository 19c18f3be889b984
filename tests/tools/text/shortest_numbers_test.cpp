// Numbers for scripts: the shortest decimal that reads back as the same
// bits, through a correctly rounding reader and through the program's own.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "textio/free_format_input.h"
#include "tools/random/random_stream.h"
#include "tools/text/shortest_numbers.h"

namespace {

template <typename Real>
std::optional<Real> read_back(const std::string& text) {
  Real value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// A plain number starts with a digit, after its sign: never ".5" or "-.5".
bool has_leading_digit(const std::string& text) {
  const std::size_t first = text[0] == '-' ? 1 : 0;
  return first < text.size() && text[first] >= '0' && text[first] <= '9';
}

TEST(ShortestNumber, FloatTexts) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.05166133f, "0.05166133"},
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {1e-05f, "1e-05"},
      {16777216.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {0.0f, "0"},
      {-0.0f, "-0"},  // the sign comes back with the bits
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::bit_cast<float>(std::uint32_t{0x7F800001u}), "NaN"},  // a signalling payload
      {std::numeric_limits<float>::infinity(), "Inf"},
      {-std::numeric_limits<float>::infinity(), "-Inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::shortest_number(c.value), c.text) << c.text;
}

TEST(ShortestNumber, DoubleTexts) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::shortest_number(c.value), c.text) << c.text;
}

// The significant digits of a decimal: "0.0250" -> 2, "16777216" -> 8,
// "1.5e-05" -> 2.
int significant_digits(const std::string& text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

// Every finite float of a sample comes back bit for bit, by a correctly
// rounding reader and by the program's reader of reals, and has no digit to
// spare.
void expect_float_round_trip(std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  if (std::isnan(value)) return;
  const std::string text = tools::shortest_number(value);
  ASSERT_TRUE(has_leading_digit(text) || std::isinf(value)) << text;
  if (std::isfinite(value)) {
    const std::optional<float> exact = read_back<float>(text);
    ASSERT_TRUE(exact.has_value()) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*exact), bits) << text;
    // One digit fewer, rounded, reads back as another value (a whole
    // number in plain form has all its digits, as printf's %f has them).
    const int digits = significant_digits(text);
    if (digits > 1 && text.find_first_of(".e") != std::string::npos) {
      char fewer[32];
      const auto end = std::to_chars(fewer, fewer + sizeof fewer, value,
                                     std::chars_format::scientific, digits - 2).ptr;
      EXPECT_NE(read_back<float>(std::string(fewer, end)), value) << text;
    }
  }
  const std::optional<float> program = textio::parse_real32(text);
  ASSERT_TRUE(program.has_value()) << text;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(*program), bits) << text;
}

TEST(ShortestNumber, FloatsComeBackBitForBitThroughBothReaders) {
  // The edges: zeros, the least subnormal and normal, the greatest value,
  // powers of two and of ten and their neighbours, the infinities.
  for (const std::uint32_t bits : {0x00000000u, 0x80000000u, 0x00000001u, 0x007FFFFFu,
                                   0x00800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x7F800000u,
                                   0xFF800000u}) {
    expect_float_round_trip(bits);
  }
  for (int e = -149; e <= 127; ++e) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(std::ldexp(1.0f, e));
    for (const std::uint32_t near : {bits - 1, bits, bits + 1}) expect_float_round_trip(near);
  }
  for (int e = -45; e <= 38; ++e) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(std::pow(10.0f, static_cast<float>(e)));
    for (const std::uint32_t near : {bits - 1, bits, bits + 1}) expect_float_round_trip(near);
  }
  // A million patterns of every kind, from a fixed seed.
  tools::SplitMix64 random(21);
  for (int k = 0; k < 1'000'000; ++k) {
    expect_float_round_trip(static_cast<std::uint32_t>(random.next() >> 32));
    if (testing::Test::HasFailure()) return;
  }
}

TEST(ShortestNumber, DoublesComeBackBitForBit) {
  tools::SplitMix64 random(64);
  for (int k = 0; k < 1'000'000; ++k) {
    const std::uint64_t bits = random.next();
    const double value = std::bit_cast<double>(bits);
    if (!std::isfinite(value)) continue;
    const std::string text = tools::shortest_number(value);
    ASSERT_TRUE(has_leading_digit(text)) << text;
    const std::optional<double> back = read_back<double>(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), bits) << text;
  }
}

}  // namespace
