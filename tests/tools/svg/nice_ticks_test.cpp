// Round ticks: 1, 2 or 5 times a power of ten, 4 to 7 of them enclosing the
// range, labelled alike.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/random/random_stream.h"
#include "tools/svg/nice_ticks.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

std::vector<std::string> labels(const tools::TickScale& scale) {
  std::vector<std::string> out;
  for (const tools::Tick& t : scale.ticks) out.push_back(t.label);
  return out;
}

double read(const std::string& text) {
  double value = nan;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The decimals a label shows: after the point, in the mantissa when it has
// an exponent.
int shown_decimals(const std::string& label) {
  const std::string mantissa = label.substr(0, label.find('e'));
  const std::size_t point = mantissa.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
}

// What every scale must be: ticks from the lowest up, a step of 1, 2 or 5
// times a power of ten between each, the labels read back as the values,
// alike in form and decimals, no zero with a sign. Zero in scientific labels is
// "0" and is left out of the comparison of decimals.
void expect_well_formed(const tools::TickScale& scale, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(scale.ticks.empty());
  const double step = scale.step;
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double multiple = std::round(step / power);
  EXPECT_TRUE(multiple == 1 || multiple == 2 || multiple == 5) << step;
  const bool scientific = labels(scale).back().find('e') != std::string::npos ||
                          labels(scale).front().find('e') != std::string::npos;
  int decimals = -1;
  for (std::size_t k = 0; k < scale.ticks.size(); ++k) {
    const tools::Tick& t = scale.ticks[k];
    EXPECT_EQ(read(t.label), t.value) << t.label;
    EXPECT_FALSE(t.label[0] == '-' && t.value == 0.0) << t.label;
    if (k > 0) {
      EXPECT_LT(scale.ticks[k - 1].value, t.value) << t.label;
      EXPECT_NEAR((t.value - scale.ticks[k - 1].value) / step, 1.0, 1e-6) << t.label;
    }
    if (scientific && t.value == 0.0) {
      EXPECT_EQ(t.label, "0");
      continue;
    }
    EXPECT_EQ(t.label.find('e') != std::string::npos, scientific) << t.label;
    if (decimals < 0) decimals = shown_decimals(t.label);
    EXPECT_EQ(shown_decimals(t.label), decimals) << t.label;
  }
}

// And for a range a double can tick: 4 to 7 ticks enclosing it.
void expect_encloses(const tools::TickScale& scale, double low, double high,
                     const std::string& what) {
  SCOPED_TRACE(what);
  expect_well_formed(scale, what);
  EXPECT_GE(scale.ticks.size(), static_cast<std::size_t>(tools::fewest_ticks));
  EXPECT_LE(scale.ticks.size(), static_cast<std::size_t>(tools::most_ticks));
  EXPECT_LE(scale.ticks.front().value, std::min(low, high));
  EXPECT_GE(scale.ticks.back().value, std::max(low, high));
}

TEST(NiceTicks, RangesAndTheirLabels) {
  struct Case {
    double low, high;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {0.0213, 0.1545, {"0.00", "0.05", "0.10", "0.15", "0.20"}},  // normalized distances
      {0.1, 0.3, {"0.10", "0.15", "0.20", "0.25", "0.30"}},        // ends on ticks, exactly
      {-3.7, -0.2, {"-4", "-3", "-2", "-1", "0"}},
      {-1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
      {1, 0, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},          // reversed
      {17, 283, {"0", "50", "100", "150", "200", "250", "300"}},
      // No width: a tenth to either side; 0 to 0 becomes 0 to 1.
      {0, 0, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {5, 5, {"4.4", "4.6", "4.8", "5.0", "5.2", "5.4", "5.6"}},
      {-3, -3, {"-3.3", "-3.2", "-3.1", "-3.0", "-2.9", "-2.8", "-2.7"}},
      // NaN or infinite ends are left out.
      {nan, 2, {"1.8", "1.9", "2.0", "2.1", "2.2"}},
      {inf, 3, {"2.7", "2.8", "2.9", "3.0", "3.1", "3.2", "3.3"}},
      // Narrow, tiny and huge.
      {0.5, 0.5000001,
       {"0.50000000", "0.50000002", "0.50000004", "0.50000006", "0.50000008", "0.50000010"}},
      {0, 1e-7, {"0", "2e-08", "4e-08", "6e-08", "8e-08", "1e-07"}},
      {0, 2e6, {"0", "5.0e+05", "1.0e+06", "1.5e+06", "2.0e+06"}},
      {0, 1e300, {"0", "2e+299", "4e+299", "6e+299", "8e+299", "1e+300"}},
      {0, 1e-310, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},  // below 1e-300: 0 to 0
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.low) + " to " + std::to_string(c.high);
    const tools::TickScale scale = tools::nice_ticks(c.low, c.high);
    EXPECT_EQ(labels(scale), c.labels) << what;
    expect_well_formed(scale, what);
  }
}

TEST(NiceTicks, NothingToTickGivesNoTicks) {
  for (const auto& [low, high] : {std::pair{nan, nan}, std::pair{inf, -inf}, std::pair{nan, inf}}) {
    const tools::TickScale scale = tools::nice_ticks(low, high);
    EXPECT_TRUE(scale.ticks.empty());
    EXPECT_EQ(scale.step, 0.0);
  }
}

TEST(NiceTicks, BeyondTheLargestDoubleTicksAreLeftOut) {
  const double big = 1.7e308;
  const tools::TickScale scale = tools::nice_ticks(-big, big);
  EXPECT_EQ(labels(scale), (std::vector<std::string>{"-1e+308", "0", "1e+308"}));
  for (const tools::Tick& t : scale.ticks) EXPECT_TRUE(std::isfinite(t.value));
}

TEST(NiceTicks, RandomRangesAreEnclosedByTheSmallestRoundStep) {
  tools::SplitMix64 random(2);
  const auto uniform = [&] { return static_cast<double>(random.next() >> 11) * 0x1p-53; };
  for (int k = 0; k < 20000; ++k) {
    // Ends of either sign over many decades, widths from 1e-9 of their
    // size up.
    const double size = std::pow(10.0, uniform() * 60.0 - 30.0);
    const double low = (uniform() * 2.0 - 1.0) * size;
    const double width = size * std::pow(10.0, -uniform() * 9.0);
    const double high = low + width;
    const std::string what = std::to_string(k) + ": " + std::to_string(low) + " + " +
                             std::to_string(width);
    const tools::TickScale scale = tools::nice_ticks(low, high);
    expect_encloses(scale, low, high, what);
    // The next smaller round step would need more than 7.
    const double power = std::pow(10.0, std::floor(std::log10(scale.step) + 1e-9));
    const double multiple = std::round(scale.step / power);
    const double smaller = multiple == 1 ? 5 * power / 10 : multiple == 2 ? power : 2 * power;
    EXPECT_GT(std::ceil(high / smaller) - std::floor(low / smaller) + 1, tools::most_ticks)
        << what;
    if (testing::Test::HasFailure()) return;
  }
}

TEST(FiniteRange, LeastAndGreatestFiniteValues) {
  const float values[] = {NAN, 0.25f, -1.5f, INFINITY, 3.0f, -INFINITY};
  EXPECT_EQ(tools::finite_range(values), (std::pair{-1.5, 3.0}));
  const double one[] = {NAN, 2.5};
  EXPECT_EQ(tools::finite_range(one), (std::pair{2.5, 2.5}));
  const float none[] = {NAN, INFINITY};
  EXPECT_FALSE(tools::finite_range(none).has_value());
  EXPECT_FALSE(tools::finite_range(std::span<const double>()).has_value());
}

}  // namespace
