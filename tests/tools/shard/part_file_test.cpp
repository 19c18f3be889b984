// Part files: every value comes back with its bits, the text as the format
// says, settings and context with any bytes, and a damaged part refused at
// its line.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/shard/part_file.h"

namespace {

using tools::PartFile;
using tools::PartFileError;
using tools::PartValueType;

// Values are compared as bit patterns because == calls 0.0 and -0.0 equal and calls a NaN unequal
// to itself, so it would miss a lost sign and fail on a NaN that came back whole.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(PartFile, EveryValueComesBackWithItsBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // The list takes in the edges of the type: 4.9e-324 is the smallest subnormal,
  // 1.7976931348623157e308 the largest finite double. The last entry is a NaN with extra low bits
  // set, which comes back only if the text carries every bit of it.
  for (const double v : {0.0, -0.0, 0.1, -1.5, 1e-310, 4.9e-324, 1.7976931348623157e308, 123456789.0, 2.0 / 3.0,
                         infinity, -infinity, nan, -nan, std::bit_cast<double>(0x7FF8000000000123ull)}) {
    const std::string text = tools::exact_text(v);
    const std::optional<double> back = tools::exact_double(text);
    // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(bits(*back), bits(v)) << text;
  }
  const float fnan = std::numeric_limits<float>::quiet_NaN();
  // The same for 32 bits: 1e-45f rounds to the smallest subnormal float and 3.4028235e38f is the
  // largest finite one.
  for (const float v : {0.0f, -0.0f, 0.1f, 1e-45f, 3.4028235e38f, 0.291344f, INFINITY, fnan, -fnan}) {
    const std::string text = tools::exact_text(v);
    const std::optional<float> back = tools::exact_float(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(v)) << text;
  }
  // The shortest forms, and the NaNs by their bits.
  EXPECT_EQ(tools::exact_text(0.1), "0.1");
  // Shortest is meant within the value's own type. Among floats "0.1" is enough to find 0.1f
  // again, but the same number widened to double is not the double nearest 0.1 and needs 17
  // digits.
  EXPECT_EQ(tools::exact_text(0.1f), "0.1");
  EXPECT_EQ(tools::exact_text(static_cast<double>(0.1f)), "0.10000000149011612");
  // The bits are written in lower-case hexadecimal, 8 digits for a float and 16 for a double. The
  // minus sets the top bit, so 7fc00000 becomes ffc00000.
  EXPECT_EQ(tools::exact_text(-fnan), "nan:ffc00000");
  EXPECT_EQ(tools::exact_text(-nan), "nan:fff8000000000000");
  EXPECT_EQ(tools::exact_text(-infinity), "-inf");
  // The whole string must be a number in the form exact_text writes: no blanks, no trailing
  // characters, no bare "nan". Sixteen zeros are refused because those bits are 0.0 and not a NaN,
  // and upper-case digits because the writer uses lower case.
  for (const char* bad : {"", " 1", "1 ", "1.5x", "nan", "-nan", "infinity", "1e999", "0x1p3", "nan:7ff8",
                          "nan:0000000000000000", "nan:7FF8000000000000", "+"}) {
    EXPECT_EQ(tools::exact_double(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(tools::exact_float("nan:7ff8000000000000"), std::nullopt);  // 16 digits: not a 32-bit NaN
  EXPECT_EQ(tools::exact_float("3.5e38"), std::nullopt);                // beyond the 32-bit range
}

// The sound part the other tests start from. Part 1 of 3 over 7 replicates holds three of them,
// and at two values each `values` must have 3 * 2 = 6 entries, replicate after replicate. Changing
// the shard, the replicates or the width means changing the values too.
PartFile example_part() {
  PartFile part;
  part.verb = "bootstrap";
  part.shard = {1, 3};
  part.inputs = 0x0123456789ABCDEFull;
  part.replicates = 7;
  part.values_per_replicate = 2;
  part.type = PartValueType::f32;
  // Covers an empty value, a run of two blanks, and the backslash, LF and CR that have to be
  // escaped to stay on one line.
  part.settings = {{"seed", "42"}, {"level", "0.95"}, {"empty", ""}, {"odd", "a\\b\nc\rd  e"}};
  // The last record holds a real backslash followed by the letter n. Unless the backslash itself
  // is escaped, it would read back as a line end.
  part.context = {"distances 2 4 0.5", "name ordination 1 Québec\ttab", "\\n is not a line end"};
  // Replicates 1, 4, 7.
  part.values = {0.25, -1.5, INFINITY, std::numeric_limits<float>::quiet_NaN(), 0.1f, 3.0};
  return part;
}

// Compares field by field so that a failure names the field. The sizes are asserted before the
// loop, which would otherwise index past the shorter vector; that assertion leaves only this
// helper, and the calling test goes on.
void expect_same(const PartFile& a, const PartFile& b) {
  EXPECT_EQ(a.verb, b.verb);
  EXPECT_EQ(a.shard, b.shard);
  EXPECT_EQ(a.inputs, b.inputs);
  EXPECT_EQ(a.replicates, b.replicates);
  EXPECT_EQ(a.values_per_replicate, b.values_per_replicate);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.settings, b.settings);
  EXPECT_EQ(a.context, b.context);
  ASSERT_EQ(a.values.size(), b.values.size());
  for (std::size_t k = 0; k < a.values.size(); ++k) EXPECT_EQ(bits(a.values[k]), bits(b.values[k])) << k;
}

TEST(PartFile, TheTextIsTheFormatsAndReadsBack) {
  const PartFile part = example_part();
  const std::string text = tools::part_text(part);
  // Spelled out by hand instead of built with the writer, so a change made to writer and reader
  // alike still fails here.
  const std::string expected_head =
      "biplot-tools part 1\n"
      "verb bootstrap\n"
      "shard 1/3\n"
      "inputs 0123456789abcdef\n"
      "replicates 7\n"
      "values 2 f32\n"
      "setting seed 42\n"
      "setting level 0.95\n"
      "setting empty\n"
      "setting odd a\\\\b\\nc\\rd  e\n"
      "context distances 2 4 0.5\n"
      "context name ordination 1 Québec\ttab\n"
      "context \\\\n is not a line end\n"
      "replicate 1 0.25 -1.5\n"
      "replicate 4 inf nan:7fc00000\n"
      "replicate 7 0.1 3\n"
      "end 3 ";
  EXPECT_EQ(text.substr(0, expected_head.size()), expected_head);
  // After "end 3 " come 16 more characters and the LF, 17 in all. Only their number is checked
  // here, not the checksum itself.
  EXPECT_EQ(text.size(), expected_head.size() + 17);
  EXPECT_EQ(text.back(), '\n');

  const tools::ParsedPart read = tools::parse_part(text, "a.part");
  expect_same(read.part, part);
  EXPECT_EQ(read.file, "a.part");
  // Lines count from 1. Six header lines come first, so the four settings stand on 7 to 10 and the
  // three context records on 11 to 13.
  EXPECT_EQ(read.setting_lines, (std::vector<std::int64_t>{7, 8, 9, 10}));
  EXPECT_EQ(read.context_lines, (std::vector<std::int64_t>{11, 12, 13}));
  EXPECT_EQ(tools::part_text(read.part), text);

  // Line ends of CR LF, as a file moved through another system may have.
  std::string crlf;
  // The checksum has to match with either line end. A CR that belongs to a value is no part of
  // this, since it is written as an escape.
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  expect_same(tools::parse_part(crlf, "b.part").part, part);
  // The last line without its LF.
  expect_same(tools::parse_part(text.substr(0, text.size() - 1), "c.part").part, part);

  // A part without replicates, and one whose replicates hold no value.
  PartFile empty = part;
  // Part 0 of 8 would take replicates 8, 16 and so on, all past the 7 there are, so it holds none
  // and its values must be empty.
  empty.shard = {0, 8};
  empty.values.clear();
  expect_same(tools::parse_part(tools::part_text(empty), "d.part").part, empty);
  PartFile widthless = part;
  // Replicates 1, 4 and 7 still belong to this part, but 3 * 0 values leave the vector empty.
  widthless.values_per_replicate = 0;
  widthless.values.clear();
  expect_same(tools::parse_part(tools::part_text(widthless), "e.part").part, widthless);
}

// Each refusal starts from a fresh example_part, so exactly one thing is wrong when part_text
// throws.
TEST(PartFile, APartTheFormatCannotHoldIsRefusedWhenWritten) {
  PartFile part = example_part();
  part.verb = "Boot strap";
  EXPECT_THROW((void)tools::part_text(part), std::invalid_argument);
  part = example_part();
  part.settings[0].name = "the seed";
  EXPECT_THROW((void)tools::part_text(part), std::invalid_argument);
  part = example_part();
  // Five values are left where three replicates of two need six.
  part.values.pop_back();
  EXPECT_THROW((void)tools::part_text(part), std::invalid_argument);
  part = example_part();
  part.values[0] = 0.1;  // not a 32-bit value
  EXPECT_THROW((void)tools::part_text(part), std::invalid_argument);
  // The same values pass as f64, which shows that the refusal above came from the type alone.
  part.type = PartValueType::f64;
  EXPECT_NO_THROW((void)tools::part_text(part));
}

// The text with line `line` (from 1) replaced, or removed for nullopt.
std::string with_line(const std::string& text, std::size_t line, std::optional<std::string> replacement) {
  // Expects each line of the text to end in LF, as part_text writes it. A replacement may itself
  // contain an LF and so put two lines in the place of one.
  std::string out;
  std::size_t at = 0;
  for (std::size_t n = 1; at < text.size(); ++n) {
    const std::size_t end = text.find('\n', at);
    const std::string current = text.substr(at, end - at);
    at = end + 1;
    if (n != line) {
      out += current + "\n";
    } else if (replacement) {
      out += *replacement + "\n";
    }
  }
  return out;
}

TEST(PartFile, ADamagedPartIsRefusedAtItsLine) {
  // Line numbers used by the cases: 1 to 6 header, 7 to 10 settings, 11 to 13 context, 14 to 16
  // replicates 1, 4 and 7, and 17 the end line. A change to example_part that moves a line must be
  // followed in the table.
  const std::string good = tools::part_text(example_part());
  // Keeps its LF. The cases cut that off again because with_line adds one.
  const std::string end_line = good.substr(good.rfind("end "));
  struct Case {
    const char* name;
    std::string text;
    const char* place;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "p:1:", "empty"},
      {"another file", with_line(good, 1, "kind\tindex\tname"), "p:1:", "not a part file of biplot-tools"},
      {"another version", with_line(good, 1, "biplot-tools part 2"), "p:1:", "version 2"},
      {"no verb", with_line(good, 2, std::nullopt), "p:2:", "\"verb NAME\" expected here, not \"shard 1/3\""},
      {"a bad verb", with_line(good, 2, "verb Boot"), "p:2:", "verb's name"},
      {"a shard past its parts", with_line(good, 3, "shard 3/3"), "p:3:", "below the number of parts 3"},
      {"a short fingerprint", with_line(good, 4, "inputs 0123"), "p:4:", "16 hexadecimal digits"},
      {"replicates not a number", with_line(good, 5, "replicates seven"), "p:5:", "whole number"},
      {"replicates past any run", with_line(good, 5, "replicates 9999999999999999999"), "p:5:", "whole number"},
      {"another type", with_line(good, 6, "values 2 f16"), "p:6:", "f32 or f64"},
      {"a setting's bad name", with_line(good, 7, "setting Seed 42"), "p:7:", "setting's name \"Seed\""},
      {"a setting twice", with_line(good, 8, "setting seed 43"), "p:8:", "seed is given twice"},
      {"a bad escape", with_line(good, 11, "context a\\tb"), "p:11:", "escapes nothing"},
      {"a replicate left out", with_line(good, 15, std::nullopt), "p:15:", "replicate 4 expected here, not \"7\""},
      {"a replicate out of its part", with_line(good, 15, "replicate 5 inf nan:7fc00000"), "p:15:",
       "replicate 4 expected here, not \"5\""},
      {"a damaged value", with_line(good, 14, "replicate 1 0.25 -1.5x"), "p:14:",
       "value 2 of replicate 1, \"-1.5x\", is not a number of type f32"},
      {"a value too many", with_line(good, 14, "replicate 1 0.25 -1.5 2"), "p:14:", "has 3 values, not 2"},
      {"doubled spaces", with_line(good, 14, "replicate 1  0.25 -1.5"), "p:14:", "one space apart"},
      {"one replicate more", with_line(good, 17, "replicate 10 1 2\n" + end_line.substr(0, end_line.size() - 1)),
       "p:17:", "one replicate more than part 1/3 of 7 holds"},
      {"no end", with_line(good, 17, std::nullopt), "p:17:", "ends before its end line"},
      {"cut in its header", good.substr(0, good.find("replicates")), "p:5:", "ends before its header does"},
      {"a wrong count", with_line(good, 17, "end 2" + end_line.substr(5, end_line.size() - 6)), "p:17:",
       "counts \"2\" replicates, but 3 are written"},
      {"a changed value", with_line(good, 16, "replicate 7 0.2 3"), "p:17:", "checksum does not match"},
      {"a changed setting", with_line(good, 7, "setting seed 43"), "p:17:", "checksum does not match"},
      {"something after the end", good + "replicate 10 1 2\n", "p:18:", "nothing may follow the end line"},
  };
  for (const Case& c : cases) {
    // Caught by hand rather than with EXPECT_THROW because the message is examined. A text that is
    // read without an error is recorded as a failure, and the loop goes on to the next case.
    try {
      (void)tools::parse_part(c.text, "p");
      ADD_FAILURE() << c.name << ": read";
    } catch (const PartFileError& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the very start, so this asks whether the message
      // begins with the place.
      EXPECT_EQ(message.rfind(c.place, 0), 0u) << c.name << ": " << message;
      EXPECT_NE(message.find(std::string(" error: ")), std::string::npos) << c.name << ": " << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
  }
  // A part cut anywhere is refused, never read as a shorter run.
  for (std::size_t cut = 1; cut + 1 < good.size(); cut += 7) {
    // The loop stops short of the cut that drops only the final LF, since such a text is still a
    // whole part.
    EXPECT_THROW((void)tools::parse_part(good.substr(0, cut), "p"), PartFileError) << cut;
  }
}

TEST(PartFile, TheFingerprintTellsInputsApart) {
  // Joined together, `a` and `b` are both "abc", so the bounds between items must count. `c` adds
  // only an empty item, and that must count as well.
  const std::vector<std::string_view> a = {"ab", "c"}, b = {"a", "bc"}, c = {"ab", "c", ""}, d = {"ab", "d"};
  const std::uint64_t fa = tools::input_fingerprint(a);
  EXPECT_EQ(tools::input_fingerprint(a), fa);
  EXPECT_NE(tools::input_fingerprint(b), fa);
  EXPECT_NE(tools::input_fingerprint(c), fa);
  EXPECT_NE(tools::input_fingerprint(d), fa);
  // The algorithm is part of the format: parts written by one build merge
  // with those of another.
  EXPECT_EQ(tools::input_fingerprint(a), 0x482f6f543bbc5465ull);
}

}  // namespace
