#include "tools/svg/nice_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace tools {

namespace {

// A tick as a decimal: digits × 10^exponent, both integers, so that its
// label is exact and its value the double nearest to it.
struct Decimal {
  std::int64_t digits;
  int exponent;
};

// The double nearest to the decimal, as from_chars reads it on every
// machine; beyond the largest double an infinity.
double value_of(Decimal d) {
  const std::string text = std::to_string(d.digits) + 'e' + std::to_string(d.exponent);
  double value = 0.0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
    return d.digits < 0 ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
  }
  return value;
}

std::string digits_of(std::int64_t n) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, n < 0 ? -n : n).ptr);
}

// The decimal's exponent in scientific form: 1500 -> 3, 0.05 -> -2.
int scientific_exponent(Decimal d) {
  return static_cast<int>(digits_of(d.digits).size()) - 1 + d.exponent;
}

// Plain: the digits with `decimals` of them after the point.
std::string plain_label(Decimal d, int decimals) {
  std::string digits = digits_of(d.digits);
  if (d.exponent > 0 && d.digits != 0) digits.append(static_cast<std::size_t>(d.exponent), '0');
  if (decimals > 0) {
    const std::size_t places = static_cast<std::size_t>(decimals);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, 1, '.');
  }
  return (d.digits < 0 ? "-" : "") + digits;
}

// The significant digits without their trailing zeros: 1500 -> "15".
std::string significant(Decimal d) {
  std::string digits = digits_of(d.digits);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// Scientific: d.ddd with `decimals` in the mantissa, e, a sign and at least
// two digits of exponent; zero as "0".
std::string scientific_label(Decimal d, int decimals) {
  if (d.digits == 0) return "0";
  std::string digits = significant(d);
  digits.resize(static_cast<std::size_t>(decimals) + 1, '0');
  std::string label = d.digits < 0 ? "-" : "";
  label += digits[0];
  if (decimals > 0) {
    label += '.';
    label.append(digits, 1);
  }
  const int exponent = scientific_exponent(d);
  label += exponent < 0 ? "e-" : "e+";
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) label += '0';
  return label + magnitude;
}

// The first index i (of ticks i × step) at or below `low`, and the last at
// or above `high`, by the exact values of the ticks.
std::pair<std::int64_t, std::int64_t> enclosing(double low, double high, std::int64_t m, int p,
                                                double step) {
  const auto at = [&](std::int64_t i) { return value_of({i * m, p}); };
  auto first = static_cast<std::int64_t>(std::floor(low / step));
  while (at(first + 1) <= low) ++first;
  while (at(first) > low) --first;
  auto last = static_cast<std::int64_t>(std::ceil(high / step));
  while (at(last - 1) >= high) --last;
  while (at(last) < high) ++last;
  return {first, last};
}

}  // namespace

TickScale nice_ticks(double low, double high) {
  // The range: finite ends only, the lower first.
  if (!std::isfinite(low)) low = high;
  if (!std::isfinite(high)) high = low;
  if (!std::isfinite(low)) return {};
  if (low > high) std::swap(low, high);
  constexpr double largest = std::numeric_limits<double>::max();
  const double size = std::max(std::fabs(low), std::fabs(high));
  if (size < 1e-300) low = high = 0.0;
  if (high - low <= size * 1e-12) {
    const double centre = low / 2 + high / 2;
    const double reach = std::fabs(centre) / 10;
    low = centre == 0.0 ? 0.0 : std::max(centre - reach, -largest);
    high = centre == 0.0 ? 1.0 : std::min(centre + reach, largest);
  }

  // The steps from a hundredth of the width up (halves where the width
  // itself is beyond the largest double): the first with at most 7 ticks.
  const double width = high - low;
  const double decades = std::isfinite(width) ? std::log10(width)
                                              : std::log10(high / 2 - low / 2) + std::log10(2.0);
  int p = static_cast<int>(std::floor(decades)) - 2;
  std::int64_t m = 1, first = 0, last = 0;
  double step = 0.0;
  for (;; ++p) {
    bool found = false;
    for (const std::int64_t multiple : {1, 2, 5}) {
      step = value_of({multiple, p});
      std::tie(first, last) = enclosing(low, high, multiple, p, step);
      if (last - first + 1 <= most_ticks) {
        m = multiple;
        found = true;
        break;
      }
    }
    if (found) break;
  }

  TickScale scale;
  scale.step = step;
  std::vector<Decimal> decimals;
  bool scientific = false;
  for (std::int64_t i = first; i <= last; ++i) {
    const Decimal d{i * m, p};
    if (!std::isfinite(value_of(d))) continue;
    decimals.push_back(d);
    const int exponent = scientific_exponent(d);
    scientific = scientific || (d.digits != 0 && (exponent >= 6 || exponent < -4));
  }
  int shown = std::max(0, -p);
  if (scientific) {
    shown = 0;
    for (const Decimal& d : decimals) {
      if (d.digits != 0) shown = std::max(shown, static_cast<int>(significant(d).size()) - 1);
    }
  }
  for (const Decimal& d : decimals) {
    scale.ticks.push_back(
        {value_of(d), scientific ? scientific_label(d, shown) : plain_label(d, shown)});
  }
  return scale;
}

namespace {

template <typename Real>
std::optional<std::pair<double, double>> range_of(std::span<const Real> values) {
  std::optional<std::pair<double, double>> range;
  for (const Real v : values) {
    if (!std::isfinite(v)) continue;
    const double x = static_cast<double>(v);
    if (!range) range.emplace(x, x);
    range->first = std::min(range->first, x);
    range->second = std::max(range->second, x);
  }
  return range;
}

}  // namespace

std::optional<std::pair<double, double>> finite_range(std::span<const float> values) {
  return range_of(values);
}

std::optional<std::pair<double, double>> finite_range(std::span<const double> values) {
  return range_of(values);
}

}  // namespace tools
