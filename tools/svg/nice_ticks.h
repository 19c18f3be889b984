#pragma once
// Round ticks for an axis or a colour key: 4 to 7 of them at multiples of 1,
// 2 or 5 times a power of ten, enclosing the range, each labelled with the
// same count of decimals ("0.00 0.05 0.10 0.15").

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tools {

inline constexpr int fewest_ticks = 4;
inline constexpr int most_ticks = 7;

struct Tick {
  double value;       // the double nearest to the label's decimal
  std::string label;  // "0.05", "1.5e+07", "0"
};

struct TickScale {
  std::vector<Tick> ticks;  // from the lowest up
  double step = 0.0;        // 1, 2 or 5 times a power of ten; 0 without ticks
};

// The ticks for the values from `low` to `high`, ends in either order: the
// steps of 1, 2 or 5 times a power of ten, the smallest that needs at most 7
// ticks (which needs at least 4); the first tick at or below the lower end,
// the last at or above the upper one, so that an axis may run from the first
// to the last.
//
// A NaN or infinite end is left out: the range is the other end alone, and
// with neither there are no ticks. A range of no width (or narrower than a
// double resolves at its size, 1e-12 of it) is widened by a tenth of its
// value to either side, and 0 to 0 becomes 0 to 1. Ticks beyond the largest
// double are left out, so a range reaching near it may have fewer than 4.
//
// Labels are plain decimals with the step's decimals ("0.0 0.5 1.0"), or,
// where a tick other than 0 lies outside 1e-4 to 1e6, all are scientific
// with the same decimals in the mantissa ("0 5.0e+05 1.0e+06 1.5e+06");
// zero is "0" there, and never "-0" anywhere.
[[nodiscard]] TickScale nice_ticks(double low, double high);

// The least and greatest finite values, NaN and infinities left out; empty
// when there is none.
[[nodiscard]] std::optional<std::pair<double, double>> finite_range(std::span<const float> values);
[[nodiscard]] std::optional<std::pair<double, double>> finite_range(std::span<const double> values);

}  // namespace tools
