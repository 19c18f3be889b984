#pragma once
// The records and fields of what a run writes: its report, Q.TXT.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "textio/free_format_output.h"

namespace testsupport {

// The records of a text whose records all end with CR LF; a fault is
// reported and the records found so far are returned.
inline std::vector<std::string> crlf_records(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "bytes after the last CR LF: " << bytes.substr(at);
      break;
    }
    const std::string record = bytes.substr(at, end - at);
    EXPECT_EQ(record.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF in: " << record;
    records.push_back(record);
    at = end + 2;
  }
  return records;
}

// The blank-separated words of a record.
inline std::vector<std::string> words(const std::string& record) {
  std::istringstream in(record);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A real item and an integer item as the writer gives them.
inline std::string real_item(float value) {
  char chars[textio::item_buffer_size];
  return std::string(chars, static_cast<std::size_t>(textio::format_real32(value, chars)));
}
inline std::string int_item(std::int32_t value) {
  char chars[textio::item_buffer_size];
  return std::string(chars, static_cast<std::size_t>(textio::format_int32(value, chars)));
}

}  // namespace testsupport
