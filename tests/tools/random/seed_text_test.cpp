// Seeds as people give them: the digits of a whole number from 0 to
// 2^64 - 1, the rule of the R package's seed_digits() and the Python
// package's check_seed().
#include "tools/random/seed_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(SeedText, WholeNumbersFromZeroTo2To64Minus1) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> seed;
  };
  const Case cases[] = {
      {"0", 0},
      {"1", 1},
      {"007", 7},
      {"9007199254740993", 9007199254740993ull},  // past 2^53, exactly
      {"18446744073709551615", UINT64_MAX},
      {"000018446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},  // 2^64
      {"18446744073709551620", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"184467440737095516150", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1e5", std::nullopt},
      {"1.0", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"", std::nullopt},
      {"0x10", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::seed_from_text(c.text), c.seed) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(tools::seed_rule, "the seed is a whole number from 0 to 18446744073709551615");
}

}  // namespace
