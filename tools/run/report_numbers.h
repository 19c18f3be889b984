#pragma once
// Numbers as the verbs show them: a 32-bit value of the run in the very
// characters the program's report and Q.TXT give it, decimals fixed or as
// short as they read back. None depends on the locale.

#include <string>

namespace tools {

// The characters the program writes for `value` (its free-format real
// item), without the blanks before them: ".291344", "-.447214",
// "8.729570E-02", "-NaN".
[[nodiscard]] std::string report_number(float value);

// The same for a table read by R or a spreadsheet: a NaN as "NaN", which
// both read as a number.
[[nodiscard]] std::string table_number(float value);

// `value` with exactly `decimals` digits after the point: "8.41", "100.00".
[[nodiscard]] std::string fixed_decimals(double value, int decimals);

// The shortest text that reads back as `value`: "8.412345678901234".
[[nodiscard]] std::string exact_decimal(double value);

}  // namespace tools
