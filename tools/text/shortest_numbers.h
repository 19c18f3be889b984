#pragma once
// Numbers for scripts (--tsv): every value as the shortest decimal that
// reads back as the same bits, so that a script compares a table with the
// program's report bit for bit. R's read.delim, pandas and spreadsheets read
// them as they are. None depends on the locale.

#include <string>

namespace tools {

// The shortest decimal that a correctly rounding reader, and the program's
// own reader of reals, turns back into the same 32-bit value, in plain or
// scientific form, whichever is shorter: "0.05166133", "-2.5", "1e-05",
// "3.4028235e+38". A leading zero before the point; zero keeps its sign
// ("-0") so that the bits come back; a NaN is "NaN" whatever its sign and
// payload, the infinities "Inf" and "-Inf".
[[nodiscard]] std::string shortest_number(float value);

// The same for a 64-bit value: "0.1", "0.30000000000000004".
[[nodiscard]] std::string shortest_number(double value);

}  // namespace tools
