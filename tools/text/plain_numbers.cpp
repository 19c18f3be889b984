#include "tools/text/plain_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tools {

namespace {

// Room for any double in fixed form with up to 17 decimals: 309 integer
// digits, a sign, a point and the decimals.
constexpr std::size_t number_room = 340;

// The digits of a fraction part end with no zero, and a point with nothing
// after it goes too: "0.8190" -> "0.819", "2.000" -> "2". Text without a
// point keeps its zeros.
void drop_trailing_zeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

std::string fixed(double value, int decimals) {
  char buffer[number_room];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string not_finite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Inf" : "Inf";
}

}  // namespace

std::string plain_number(double value, int digits) {
  if (!std::isfinite(value)) return not_finite(value);
  if (value == 0.0) return "0";
  digits = std::clamp(digits, fewest_digits, most_digits);

  // Step 1: the value rounded to `digits` significant digits, d.ddde+XX,
  // whose exponent picks the form.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, digits - 1);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);

  // Step 2, plain form: the decimals that give the digits, none when the
  // integer part has as many or more.
  if (exponent >= -4 && exponent < 6) {
    std::string text = fixed(value, std::max(0, digits - 1 - exponent));
    drop_trailing_zeros(text);
    return text;
  }
  // Step 2, scientific form: the mantissa without its trailing zeros, the
  // exponent as written (a sign and at least two digits).
  std::string text(scientific.substr(0, e));
  drop_trailing_zeros(text);
  text += scientific.substr(e);
  return text;
}

std::string percent_text(double percent) {
  if (!std::isfinite(percent)) return not_finite(percent);
  if (percent == 0.0) return "0%";
  if (percent == 100.0) return "100%";
  constexpr int most_decimals = 4;
  for (int decimals = 1; decimals <= most_decimals; ++decimals) {
    const std::string text = fixed(percent, decimals);
    double shown = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    if (shown != 0.0 && shown != 100.0) return text + "%";
  }
  // Closer to 0 or 100 than four decimals show: which side of which.
  if (std::fabs(percent) < 50.0) return percent > 0 ? "< 0.0001%" : "> -0.0001%";
  return percent < 100.0 ? "> 99.9999%" : "< 100.0001%";
}

double p_value_floor(std::int64_t permutations) {
  return static_cast<double>(1) / static_cast<double>(1 + permutations);
}

std::string p_value_text(double p, std::int64_t permutations, int digits) {
  if (permutations > 0 && p <= p_value_floor(permutations)) {
    return "< " + plain_number(p_value_floor(permutations), digits);
  }
  return plain_number(p, digits);
}

std::string p_value_floor_note(std::int64_t permutations, int digits) {
  if (permutations <= 0) return std::string();
  const std::string n = std::to_string(permutations);
  return "< " + plain_number(p_value_floor(permutations), digits) +
         ": the smallest p-value " + n + (permutations == 1 ? " permutation" : " permutations") +
         " can give, 1 / (1 + " + n + ")";
}

}  // namespace tools
