// Numbers for people: significant digits, the plain and the scientific
// form, percentages and p-values with their floor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tools/text/plain_numbers.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(PlainNumber, SignificantDigitsInPlainOrScientificForm) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {0.0238, 4, "0.0238"},          {0.02381234, 4, "0.02381"},
      {1.4609, 4, "1.461"},           {0.81900001, 4, "0.819"},
      {2.0, 4, "2"},                  {-2.5, 4, "-2.5"},
      {1.0625, 4, "1.062"},           // a binary tie: to the even digit
      {0.1f, 4, "0.1"},               // a float widened keeps its short form
      // The integer part is shown whole, however many digits it has.
      {123456.7, 4, "123457"},        {15.0, 1, "15"},
      {99999.5, 4, "100000"},
      // The rounded value picks the form: 1e-4 up to 1e6 plain.
      {0.0001, 4, "0.0001"},          {0.000099996, 4, "0.0001"},
      {0.00009999, 4, "9.999e-05"},   {1.2e-05, 4, "1.2e-05"},
      {-1.2e-05, 4, "-1.2e-05"},      {999999.4, 4, "1e+06"},
      {999999.4, 7, "999999.4"},      {1e6, 4, "1e+06"},
      {12345678.0, 4, "1.235e+07"},   {1e-300, 4, "1e-300"},
      {-3.0e+200, 2, "-3e+200"},
      // Counts outside 1 to 17 are taken as the nearest end.
      {0.0238, 0, "0.02"},            {0.1, 40, "0.10000000000000001"},
      {1.0 / 3.0, 17, "0.33333333333333331"},
      // What is not a number, and zero.
      {0.0, 4, "0"},                  {-0.0, 4, "0"},
      {nan, 4, "NaN"},                {-nan, 4, "NaN"},
      {inf, 4, "Inf"},                {-inf, 4, "-Inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::plain_number(c.value, c.digits), c.text) << c.value << " at " << c.digits;
  }
  EXPECT_EQ(tools::plain_number(0.02381234), "0.02381");  // 4 unless asked
}

TEST(PlainNumber, DigitsRange) {
  EXPECT_FALSE(tools::valid_digits(0));
  EXPECT_TRUE(tools::valid_digits(1));
  EXPECT_TRUE(tools::valid_digits(tools::default_digits));
  EXPECT_TRUE(tools::valid_digits(17));
  EXPECT_FALSE(tools::valid_digits(18));
}

TEST(PercentText, OneDecimalAndOnlyExactEndsShownAsZeroOrAHundred) {
  struct Case {
    double percent;
    const char* text;
  };
  const Case cases[] = {
      {2.31, "2.3%"},          {45.0, "45.0%"},          {150.0, "150.0%"},
      {-2.31, "-2.3%"},        {0.0, "0%"},              {-0.0, "0%"},
      {100.0, "100%"},
      // Shares one decimal would show as 0.0% or 100.0%.
      {0.049, "0.05%"},        {0.04, "0.04%"},          {-0.04, "-0.04%"},
      {0.00049, "0.0005%"},    {99.95, "99.95%"},        {99.96, "99.96%"},
      {99.9996, "99.9996%"},   {100.004, "100.004%"},
      // Closer than four decimals show.
      {0.00004, "< 0.0001%"},  {-0.00004, "> -0.0001%"}, {99.99996, "> 99.9999%"},
      {100.00002, "< 100.0001%"},
      {nan, "NaN"},            {inf, "Inf"},             {-inf, "-Inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::percent_text(c.percent), c.text) << c.percent;
}

TEST(PValueText, TheFloorOfThePermutationsIsShownAsABound) {
  struct Case {
    double p;
    std::int64_t permutations;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {1.0 / 1000.0, 999, 4, "< 0.001"},   // no permuted value as small
      {0.0009, 999, 4, "< 0.001"},
      {2.0 / 1000.0, 999, 4, "0.002"},     {38.0 / 1000.0, 999, 4, "0.038"},
      {1.0, 999, 4, "1"},                  {3.0 / 1000.0, 999, 4, "0.003"},
      {1.0 / 1001.0, 1000, 4, "< 0.000999"},
      {38.0 / 1001.0, 1000, 4, "0.03796"}, {38.0 / 1001.0, 1000, 2, "0.038"},
      {1.0 / 2.0, 1, 4, "< 0.5"},          {1.0 / 100000.0, 99999, 4, "< 1e-05"},
      {0.001, 0, 4, "0.001"},              // without permutations, no floor
      {nan, 999, 4, "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::p_value_text(c.p, c.permutations, c.digits), c.text)
        << c.p << " of " << c.permutations;
  }
}

TEST(PValueText, TheFloorIsTheSameDoubleATestComputes) {
  for (const std::int64_t n : {1, 9, 99, 999, 1000, 9999, 123457}) {
    const double p = static_cast<double>(1 + 0) / static_cast<double>(1 + n);
    EXPECT_EQ(tools::p_value_floor(n), p) << n;
    EXPECT_EQ(tools::p_value_text(p, n).substr(0, 2), "< ") << n;
    EXPECT_NE(tools::p_value_text(2.0 / static_cast<double>(1 + n), n).substr(0, 2), "< ") << n;
  }
}

TEST(PValueText, TheFloorStatedOnceInWords) {
  EXPECT_EQ(tools::p_value_floor_note(999),
            "< 0.001: the smallest p-value 999 permutations can give, 1 / (1 + 999)");
  EXPECT_EQ(tools::p_value_floor_note(1),
            "< 0.5: the smallest p-value 1 permutation can give, 1 / (1 + 1)");
  EXPECT_EQ(tools::p_value_floor_note(1000, 2),
            "< 0.001: the smallest p-value 1000 permutations can give, 1 / (1 + 1000)");
  EXPECT_EQ(tools::p_value_floor_note(0), "");
}

}  // namespace
