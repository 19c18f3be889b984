/*
 * Turns floats and doubles into text, through the program's own formatter for report values and
 * through std::to_chars for the others.
 */
#include "tools/run/report_numbers.h"

#include <charconv>
#include <cmath>

#include "textio/free_format_output.h"

namespace tools {

std::string report_number(float value) {
  char buffer[textio::item_buffer_size];
  const int length = textio::format_real32(value, buffer);
  std::string text(buffer, static_cast<std::size_t>(length));
  // The formatter may put blanks before the number; they are cut here.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string table_number(float value) {
  // A NaN is caught first because report_number may give it a sign, as in "-NaN".
  return std::isnan(value) ? std::string("NaN") : report_number(value);
}

std::string fixed_decimals(double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("NaN");
}

std::string exact_decimal(double value) {
  char buffer[64];
  // Without a format or precision, to_chars picks the shortest digits that read back exactly.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("NaN");
}

}  // namespace tools
