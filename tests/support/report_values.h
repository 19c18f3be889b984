#pragma once
// A value of a verb's tab-separated table held against the program: read
// back as a 32-bit real, it has the bits of the value the program computed,
// and the program's writer gives it the very characters of its report.

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "textio/free_format_input.h"
#include "textio/free_format_output.h"

namespace testsupport {

// `text` read whole by strtof, or empty when it is not one number.
inline std::optional<float> read_float(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// The characters the program writes for `value`, without the blanks before.
inline std::string report_text(float value) {
  char buffer[textio::item_buffer_size];
  const int length = textio::format_real32(value, buffer);
  std::string text(buffer, static_cast<std::size_t>(length));
  return text.substr(text.find_first_not_of(' '));
}

// `tsv`, a value of a table, against `report`, the same value as the
// program's report prints it: strtof and the program's own reader give it
// the same bits, and the program's writer gives those bits the report's
// characters. Where `computed` is given (the value the program's code
// computes, in process), the bits are its bits.
inline testing::AssertionResult is_report_value(const std::string& tsv, const std::string& report,
                                                std::optional<float> computed = std::nullopt) {
  if (tsv == "NaN") {
    // A NaN of either sign and any payload: the table writes every one so.
    if (report.find("NaN") != std::string::npos && (!computed || *computed != *computed)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "NaN where the report has " << report;
  }
  const std::optional<float> value = read_float(tsv);
  if (!value) return testing::AssertionFailure() << "'" << tsv << "' is not one number";
  const std::optional<float> program = textio::parse_real32(tsv);
  if (!program || std::bit_cast<std::uint32_t>(*program) != std::bit_cast<std::uint32_t>(*value)) {
    return testing::AssertionFailure() << "the program reads '" << tsv << "' as other bits";
  }
  if (report_text(*value) != report) {
    return testing::AssertionFailure() << "'" << tsv << "' is " << report_text(*value)
                                       << " in the report's characters, not " << report;
  }
  if (computed && std::bit_cast<std::uint32_t>(*computed) != std::bit_cast<std::uint32_t>(*value)) {
    return testing::AssertionFailure() << "'" << tsv << "' has other bits than the computed "
                                       << report_text(*computed);
  }
  return testing::AssertionSuccess();
}

}  // namespace testsupport
