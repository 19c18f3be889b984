// The bytes of a line into a record's characters, block by block: line
// feeds, carriage returns, tabs at any column and tab size, lines across
// block boundaries, a record that runs out of room, the map from record
// positions back to the line's bytes, and the console's cut of a line.

#include "textio/line_to_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A RecordBuffer over storage of its own, grown only to what a scan says it
// needs, so that every run that does not fit goes through the stop and the
// resume.
class Record {
 public:
  explicit Record(std::size_t capacity) : storage_(capacity) {
    buffer_.data = storage_.data();
    buffer_.capacity = capacity;
  }
  textio::RecordBuffer& buffer() { return buffer_; }
  void grow_to(std::size_t capacity) {
    ASSERT_GT(capacity, buffer_.capacity);
    storage_.resize(capacity);
    buffer_.data = storage_.data();
    buffer_.capacity = capacity;
  }
  std::string text() const { return std::string(buffer_.data, buffer_.length); }
  void clear() { buffer_.length = 0; }

 private:
  std::vector<char> storage_;
  textio::RecordBuffer buffer_{};
};

struct Scanned {
  std::vector<std::string> records;
  std::string unended;  // the characters of a last line without its line feed
  bool operator==(const Scanned&) const = default;
};

// The blocks fed one after another as a unit's block buffer would hold them;
// checks on the way that the map of every record sends each character back
// to a byte that gives it, in order.
Scanned scan_blocks(const std::vector<std::string>& blocks, std::int32_t tab_size) {
  Scanned scanned;
  Record record(1);
  textio::LineMap map;
  std::string line;  // the line's bytes, for the map's check
  for (const std::string& block : blocks) {
    std::size_t at = 0;
    while (at < block.size()) {
      const textio::LineScan scan =
          textio::append_line_bytes(record.buffer(), block.data() + at, block.size() - at,
                                    tab_size, map);
      line.append(block, at, scan.consumed);
      at += scan.consumed;
      if (scan.needed != 0) {
        EXPECT_FALSE(scan.line_ended);
        record.grow_to(scan.needed);
        continue;
      }
      if (!scan.line_ended) {
        EXPECT_EQ(at, block.size()) << "a scan with room stops only at the line feed";
        continue;
      }
      line.pop_back();
      EXPECT_EQ(map.line_bytes, line.size());
      const std::string text = record.text();
      std::size_t previous = 0;
      for (std::size_t p = 0; p < text.size(); ++p) {
        const std::size_t b = map.byte_of(p);
        EXPECT_LT(b, line.size());
        EXPECT_GE(b, previous);
        previous = b;
        if (b < line.size()) {
          EXPECT_EQ(text[p], line[b] == '\t' ? ' ' : line[b]) << p;
        }
      }
      scanned.records.push_back(text);
      record.clear();
      map.clear();
      line.clear();
    }
  }
  scanned.unended = record.text();
  return scanned;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(AppendLineBytes, RecordsFromTheBytesOfLines) {
  const struct {
    const char* label;
    std::vector<std::string> blocks;
    std::int32_t tab_size;
    Scanned expected;
  } cases[] = {
      {"LF and CR LF", {"1 0\n0 2\r\n"}, 8, {{"1 0", "0 2"}, ""}},
      {"CR anywhere", {"\r1\r 0\r\r\n"}, 8, {{"1 0"}, ""}},
      {"CR alone is no line end", {"1\r2\n"}, 8, {{"12"}, ""}},
      {"empty lines", {"\n\r\n\n"}, 8, {{"", "", ""}, ""}},
      {"control bytes kept", {std::string("a\0b\x01\x7f\n", 6)}, 8,
       {{std::string("a\0b\x01\x7f", 5)}, ""}},
      {"tab in column 0", {"\tx\n"}, 8, {{blanks(8) + "x"}, ""}},
      {"tab in column 1", {"a\tx\n"}, 8, {{"a       x"}, ""}},
      {"tab in column 7", {"1234567\tx\n"}, 8, {{"1234567 x"}, ""}},
      {"tab on a tab stop", {"12345678\tx\n"}, 8, {{"12345678        x"}, ""}},
      {"tabs in a row", {"\t\t x\n"}, 8, {{blanks(17) + "x"}, ""}},
      {"TABSIZE 1", {"a\tb\t\tc\n"}, 1, {{"a b  c"}, ""}},
      {"TABSIZE 3", {"ab\tc\t\td\n"}, 3, {{"ab c     d"}, ""}},
      {"a CR takes no column", {"a\r\tb\n"}, 4, {{"a   b"}, ""}},
      {"a tab wider than a growth step", {"x\t\n"}, 20000, {{std::string("x").append(blanks(19999))}, ""}},
      {"a line across blocks", {"ab", "c\td", "\n"}, 8, {{"abc     d"}, ""}},
      {"a block ends after a tab", {"12\t", "3\n"}, 4, {{"12  3"}, ""}},
      {"a block ends between CR and LF", {"x\r", "\ny\n"}, 8, {{"x", "y"}, ""}},
      {"a block ends with a line", {"a\n", "b\n"}, 8, {{"a", "b"}, ""}},
      {"a last line without LF", {"1 2\n3\t4"}, 8, {{"1 2"}, "3       4"}},
      {"a last line of a CR alone", {"1\n\r"}, 8, {{"1"}, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(scan_blocks(c.blocks, c.tab_size), c.expected);
  }
}

TEST(AppendLineBytes, StopsAtTheLineFeedOrWhereTheRecordIsFull) {
  const struct {
    const char* label;
    std::size_t capacity;
    std::string held;  // the record's characters before the call
    std::string bytes;
    std::int32_t tab_size;
    textio::LineScan expected;
    std::string record;
  } cases[] = {
      {"the bytes after the LF stay", 16, "", "ab\ncd\n", 8, {3, true, 0}, "ab"},
      {"no LF: every byte taken", 16, "", "ab\r", 8, {3, false, 0}, "ab"},
      {"nothing to take", 16, "x", "", 8, {0, false, 0}, "x"},
      {"a run that does not fit is not taken", 4, "x", "abcd\n", 8, {0, false, 5}, "x"},
      {"the run up to a CR", 4, "", "ab\rcdefg\n", 8, {3, false, 7}, "ab"},
      {"a tab that does not fit", 4, "", "ab\tc\n", 8, {2, false, 8}, "ab"},
      {"a full record takes an LF", 2, "ab", "\n", 8, {1, true, 0}, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Record record(c.capacity);
    std::memcpy(record.buffer().data, c.held.data(), c.held.size());
    record.buffer().length = c.held.size();
    const textio::LineScan scan =
        textio::append_line_bytes(record.buffer(), c.bytes.data(), c.bytes.size(), c.tab_size);
    EXPECT_EQ(scan.consumed, c.expected.consumed);
    EXPECT_EQ(scan.line_ended, c.expected.line_ended);
    EXPECT_EQ(scan.needed, c.expected.needed);
    EXPECT_EQ(record.text(), c.record);
  }
}

TEST(AppendLineBytes, MapsEveryCharacterToTheByteThatGaveIt) {
  const struct {
    const char* label;
    std::vector<std::string> blocks;
    std::int32_t tab_size;
    std::vector<std::size_t> bytes;  // byte_of for each position of the record
    std::size_t line_bytes;
    bool plain;  // no runs: position p came from byte p
  } cases[] = {
      {"a plain line", {"ab c\n"}, 8, {0, 1, 2, 3}, 4, true},
      {"a tab and a CR", {"a\tb\r c\n"}, 4, {0, 1, 1, 1, 2, 4, 5}, 6, false},
      {"the same across blocks", {"a\t", "b\r", " c\n"}, 4, {0, 1, 1, 1, 2, 4, 5}, 6, false},
      {"a CR before a tab", {"\r\tx\r\n"}, 2, {1, 1, 2}, 4, false},
      {"tabs on tab stops", {"ab\t\tc\n"}, 2, {0, 1, 2, 2, 3, 3, 4}, 5, false},
      {"a CR at the end alone", {"ab\r\n"}, 8, {0, 1}, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Record record(64);
    textio::LineMap map;
    bool ended = false;
    for (const std::string& block : c.blocks) {
      const textio::LineScan scan =
          textio::append_line_bytes(record.buffer(), block.data(), block.size(), c.tab_size, map);
      ASSERT_EQ(scan.needed, 0u);
      ended = scan.line_ended;
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(record.buffer().length, c.bytes.size());
    std::vector<std::size_t> mapped;
    for (std::size_t p = 0; p < c.bytes.size(); ++p) mapped.push_back(map.byte_of(p));
    EXPECT_EQ(mapped, c.bytes);
    EXPECT_EQ(map.line_bytes, c.line_bytes);
    EXPECT_EQ(map.runs.empty(), c.plain);
  }
}

TEST(KeepConsoleLine, KeepsTheFirstBytesOfALine) {
  constexpr std::size_t room = 4;
  const struct {
    const char* label;
    std::vector<std::string> blocks;
    std::string kept;
    bool line_ended;
    std::string rest;  // the bytes after the line feed, left in the block
  } cases[] = {
      {"a short line", {"ab\ncd\n"}, "ab", true, "cd\n"},
      {"exactly the room", {"abcd\n"}, "abcd", true, ""},
      {"a long line", {"abcdefg\nx"}, "abcd", true, "x"},
      {"a long line across blocks", {"ab", "cdef", "gh\n"}, "abcd", true, ""},
      {"CR and tab count as bytes", {"a\r\tbc\n"}, "a\r\tb", true, ""},
      {"an empty line", {"\nx\n"}, "", true, "x\n"},
      {"a last line without LF", {"abc"}, "abc", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    char line[room];
    textio::ConsoleLineCut cut{};
    std::string rest;
    for (const std::string& block : c.blocks) {
      ASSERT_FALSE(cut.line_ended) << "a block past the line feed";
      cut = textio::keep_console_line(block.data(), block.size(), line, cut.kept, room);
      rest = block.substr(cut.consumed);
    }
    EXPECT_EQ(std::string(line, cut.kept), c.kept);
    EXPECT_EQ(cut.line_ended, c.line_ended);
    EXPECT_EQ(rest, c.rest);
  }
}

}  // namespace
