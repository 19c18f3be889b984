#pragma once
// Numbers as people read them in tables, captions and pictures: a plain
// decimal with a leading zero and a fixed count of significant digits,
// "0.0238", "1.461", "0.819"; scientific form, "1.2e-05", only for values
// outside 1e-4 to 1e6. Percentages with one decimal, "2.3%"; p-values of a
// permutation test with their floor, "< 0.001". None depends on the locale.

#include <cstdint>
#include <string>

namespace tools {

// The significant digits a number is shown with (--digits): 4 unless asked
// otherwise, from 1 to 17 (17 tell every double apart). A function given a
// count outside the range takes the nearest end of it.
inline constexpr int default_digits = 4;
inline constexpr int fewest_digits = 1;
inline constexpr int most_digits = 17;
[[nodiscard]] constexpr bool valid_digits(int digits) {
  return digits >= fewest_digits && digits <= most_digits;
}

// `value` rounded to `digits` significant digits, trailing zeros and a
// trailing point dropped: 0.02381 -> "0.02381" at 4, 0.81900 -> "0.819",
// 2.0 -> "2". The value so rounded picks the form: from 1e-4 up to (not
// including) 1e6 a plain decimal, which shows every digit of the integer
// part (123456.7 -> "123457"); otherwise a mantissa and a signed exponent
// of at least two digits, "1.2e-05", "3.457e+07". Zero of either sign is
// "0", a NaN "NaN" whatever its sign, the infinities "Inf" and "-Inf".
[[nodiscard]] std::string plain_number(double value, int digits = default_digits);

// `percent` (a share in percent, 2.31 for 2.31%) with one decimal and a
// percent sign: "2.3%", "45.0%". Only an exact 0 or 100 is shown as "0%" or
// "100%"; a value that one decimal would show as 0.0% or 100.0% gets up to
// four ("0.04%", "99.97%"), and beyond that its bound: "< 0.0001%",
// "> -0.0001%", "> 99.9999%", "< 100.0001%". A NaN is "NaN", the infinities
// "Inf" and "-Inf", without a percent sign.
[[nodiscard]] std::string percent_text(double percent);

// The smallest p-value `permutations` permutations can give,
// 1 / (1 + permutations), computed as a test computes (1 + 0) / (1 + N).
[[nodiscard]] double p_value_floor(std::int64_t permutations);

// A p-value of a permutation test as plain_number writes it, "0.038";
// the floor itself (or less) as "< " and the floor, "< 0.001" for 999
// permutations: the test cannot tell such a p-value apart from smaller ones.
// With no permutations (0 or fewer) there is no floor. NaN is "NaN".
[[nodiscard]] std::string p_value_text(double p, std::int64_t permutations,
                                       int digits = default_digits);

// The line that states the floor once, for the foot of a table:
// "< 0.001: the smallest p-value 999 permutations can give, 1 / (1 + 999)";
// empty with no permutations.
[[nodiscard]] std::string p_value_floor_note(std::int64_t permutations,
                                             int digits = default_digits);

}  // namespace tools
