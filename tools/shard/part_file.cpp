#include "tools/shard/part_file.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "tools/random/random_stream.h"

namespace tools {

namespace {

// FNV-1a, 64 bits.
class Fnv {
 public:
  void add(std::string_view bytes) {
    for (const char c : bytes) {
      state_ ^= static_cast<unsigned char>(c);
      state_ *= 0x100000001B3ull;
    }
  }
  [[nodiscard]] std::uint64_t digest() const { return mix64(state_); }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325ull;
};

constexpr std::int64_t replicates_max = std::int64_t{1} << 40;

std::string hex16(std::uint64_t value) {
  char text[17];
  for (int k = 15; k >= 0; --k) {
    text[k] = "0123456789abcdef"[value & 15];
    value >>= 4;
  }
  return std::string(text, 16);
}

std::optional<std::uint64_t> hex_digits(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value << 4 | static_cast<std::uint64_t>(d);
  }
  return value;
}

bool name_characters(std::string_view name, bool digits_too) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || c == '-' || (digits_too && ((c >= '0' && c <= '9') || c == '_'));
  });
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\') {
      out += text[k];
      continue;
    }
    if (++k == text.size()) return std::nullopt;
    switch (text[k]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

template <typename T>
std::string shortest(T value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

template <typename T, typename Bits>
std::optional<T> exact_value(std::string_view text) {
  constexpr std::size_t digits = sizeof(Bits) * 2;
  if (text.starts_with("nan:")) {
    const std::optional<std::uint64_t> bits = hex_digits(text.substr(4), digits);
    if (!bits) return std::nullopt;
    const T value = std::bit_cast<T>(static_cast<Bits>(*bits));
    if (!std::isnan(value)) return std::nullopt;
    return value;
  }
  if (text == "inf") return std::numeric_limits<T>::infinity();
  if (text == "-inf") return -std::numeric_limits<T>::infinity();
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The lines of a text, each without its LF and a CR before it; a last line
// without LF counts too.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The words of a record, one space apart; nullopt where spaces are doubled,
// lead or trail.
std::optional<std::vector<std::string_view>> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t space = line.find(' ', at);
    const std::string_view field = line.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    if (field.empty()) return std::nullopt;
    out.push_back(field);
    if (space == std::string_view::npos) return out;
    at = space + 1;
  }
}

// A record's rest after "KEY ": its text, or nullopt where the key differs.
std::optional<std::string_view> after_key(std::string_view line, std::string_view key) {
  if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ' ') return std::nullopt;
  return line.substr(key.size() + 1);
}

std::string shown(std::string_view text) {
  constexpr std::size_t most = 40;
  std::string out(1, '"');
  out.append(text.substr(0, most));
  out.append(text.size() > most ? "...\"" : "\"");
  return out;
}

const char* type_name(PartValueType type) { return type == PartValueType::f32 ? "f32" : "f64"; }

class PartReader {
 public:
  PartReader(std::string_view text, std::string file) : lines_(lines_of(text)) { parsed_.file = std::move(file); }

  ParsedPart read() {
    PartFile& part = parsed_.part;
    if (lines_.empty()) fail(1, "the file is empty: it is not a part of a run");
    // Step 1: the header, record by record.
    const std::string_view first = next();
    if (first != "biplot-tools part 1") {
      const std::optional<std::string_view> version = after_key(first, "biplot-tools part");
      if (version) {
        fail("a part file of version " + std::string(*version) + "; this biplot-tools reads version " +
             std::to_string(part_format_version));
      }
      fail("not a part file of biplot-tools: its first line is not \"biplot-tools part 1\"");
    }
    part.verb = std::string(value_of("verb", "verb NAME"));
    if (!name_characters(part.verb, false)) fail("the verb's name " + shown(part.verb) + " is not one");
    std::string error;
    const std::optional<Shard> shard = parse_shard(value_of("shard", "shard K/N"), &error);
    if (!shard) fail("the part: " + error);
    part.shard = *shard;
    const std::optional<std::uint64_t> inputs = hex_digits(value_of("inputs", "inputs FINGERPRINT"), 16);
    if (!inputs) fail("the inputs' fingerprint is 16 hexadecimal digits (0-9, a-f)");
    part.inputs = *inputs;
    const std::optional<std::int64_t> replicates = decimal_count(value_of("replicates", "replicates COUNT"), replicates_max);
    if (!replicates) fail("the number of replicates is a whole number from 0 to 2^40");
    part.replicates = *replicates;
    const std::optional<std::vector<std::string_view>> layout = fields(value_of("values", "values COUNT TYPE"));
    const std::optional<std::int64_t> width =
        layout && layout->size() == 2 ? decimal_count((*layout)[0], std::int64_t{1} << 40) : std::nullopt;
    if (!width || ((*layout)[1] != "f32" && (*layout)[1] != "f64")) {
      fail("the values of a replicate are given as \"values COUNT TYPE\", TYPE f32 or f64");
    }
    part.values_per_replicate = static_cast<std::size_t>(*width);
    part.type = (*layout)[1] == "f32" ? PartValueType::f32 : PartValueType::f64;

    // Step 2: the settings and the context.
    while (more() && peek().starts_with("setting ")) {
      const std::string_view record = *after_key(next(), "setting");
      const std::size_t space = record.find(' ');
      const std::string_view name = record.substr(0, space);
      const std::optional<std::string> value =
          space == std::string_view::npos ? std::optional<std::string>("") : unescaped(record.substr(space + 1));
      if (!name_characters(name, true)) fail("a setting's name " + shown(name) + " is not one");
      if (!value) fail("the setting " + std::string(name) + " holds a backslash that escapes nothing");
      for (const PartSetting& s : part.settings) {
        if (s.name == name) fail("the setting " + std::string(name) + " is given twice");
      }
      part.settings.push_back({std::string(name), *value});
      parsed_.setting_lines.push_back(line_);
    }
    while (more() && peek().starts_with("context ")) {
      const std::optional<std::string> text = unescaped(*after_key(next(), "context"));
      if (!text) fail("a context record holds a backslash that escapes nothing");
      part.context.push_back(*text);
      parsed_.context_lines.push_back(line_);
    }

    // Step 3: the replicates, each value read back exactly.
    const std::int64_t expected = shard_size(part.replicates, part.shard);
    part.values.reserve(static_cast<std::size_t>(expected) * part.values_per_replicate);
    std::int64_t count = 0;
    while (more() && peek().starts_with("replicate ")) {
      const std::string_view record = *after_key(next(), "replicate");
      const std::optional<std::vector<std::string_view>> words = fields(record);
      if (!words) fail("the values of a replicate are one space apart");
      const std::optional<std::int64_t> r = decimal_count(words->front(), replicates_max);
      if (count >= expected) {
        fail("one replicate more than part " + shard_text(part.shard) + " of " +
             std::to_string(part.replicates) + " holds");
      }
      const std::int64_t wanted = shard_replicate(part.shard, count);
      if (!r || *r != wanted) {
        fail("replicate " + std::to_string(wanted) + " expected here, not " + shown(words->front()));
      }
      if (words->size() - 1 != part.values_per_replicate) {
        fail("replicate " + std::to_string(wanted) + " has " + std::to_string(words->size() - 1) +
             " values, not " + std::to_string(part.values_per_replicate));
      }
      for (std::size_t k = 1; k < words->size(); ++k) {
        std::optional<double> value;
        if (part.type == PartValueType::f64) {
          value = exact_double((*words)[k]);
        } else if (const std::optional<float> narrow = exact_float((*words)[k])) {
          value = *narrow;
        }
        if (!value) {
          fail("value " + std::to_string(k) + " of replicate " + std::to_string(wanted) + ", " +
               shown((*words)[k]) + ", is not a number of type " + type_name(part.type));
        }
        part.values.push_back(*value);
      }
      ++count;
    }

    // Step 4: the end, the count and the checksum.
    if (!more()) {
      fail(line_ + 1, "the part ends before its end line: it was not written to the end");
    }
    const std::uint64_t body = checksum_.digest();
    const std::string_view last = next();
    const std::optional<std::string_view> end = after_key(last, "end");
    const std::optional<std::vector<std::string_view>> words = end ? fields(*end) : std::nullopt;
    if (!words || words->size() != 2) {
      fail("\"end COUNT CHECKSUM\" or a record of the part expected here, not " + shown(last));
    }
    const std::optional<std::int64_t> written = decimal_count((*words)[0], replicates_max);
    if (!written || *written != count) {
      fail("the end line counts " + shown((*words)[0]) + " replicates, but " + std::to_string(count) +
           " are written");
    }
    if (count != expected) {
      fail("part " + shard_text(part.shard) + " of " + std::to_string(part.replicates) + " replicates holds " +
           std::to_string(expected) + " of them, but " + std::to_string(count) + " are written");
    }
    const std::optional<std::uint64_t> checksum = hex_digits((*words)[1], 16);
    if (!checksum || *checksum != body) {
      fail("the checksum does not match the part's records: the file was changed after it was written");
    }
    if (more()) fail(line_ + 1, "nothing may follow the end line");
    return std::move(parsed_);
  }

 private:
  bool more() const { return static_cast<std::size_t>(line_) < lines_.size(); }
  std::string_view peek() const { return lines_[static_cast<std::size_t>(line_)]; }
  // The next line, added to the checksum.
  std::string_view next() {
    const std::string_view line = lines_[static_cast<std::size_t>(line_++)];
    checksum_.add(line);
    checksum_.add("\n");
    return line;
  }
  // The text after KEY on the next line.
  std::string_view value_of(std::string_view key, std::string_view form) {
    if (!more()) fail(line_ + 1, "the part ends before its header does: \"" + std::string(form) + "\" expected");
    const std::string_view line = next();
    const std::optional<std::string_view> value = after_key(line, key);
    if (!value) fail("\"" + std::string(form) + "\" expected here, not " + shown(line));
    return *value;
  }
  [[noreturn]] void fail(const std::string& message) { fail(line_, message); }
  [[noreturn]] void fail(std::int64_t line, const std::string& message) {
    throw PartFileError(parsed_.file + ":" + std::to_string(line) + ": error: " + message);
  }

  std::vector<std::string_view> lines_;
  std::int64_t line_ = 0;  // lines read
  Fnv checksum_;
  ParsedPart parsed_;
};

// Where a part differs from the first one given.
PartFileError mismatch(const ParsedPart& part, std::int64_t line, const ParsedPart& first, const std::string& what) {
  return part_error(part, line, what + " (" + first.file + ")");
}

}  // namespace

std::uint64_t input_fingerprint(std::span<const std::string_view> texts) {
  Fnv fnv;
  for (const std::string_view text : texts) {
    char length[8];
    std::uint64_t n = text.size();
    for (char& byte : length) {
      byte = static_cast<char>(n & 0xFF);
      n >>= 8;
    }
    fnv.add(std::string_view(length, 8));
    fnv.add(text);
  }
  return fnv.digest();
}

std::string exact_text(double value) {
  if (std::isnan(value)) return "nan:" + hex16(std::bit_cast<std::uint64_t>(value));
  return shortest(value);
}

std::string exact_text(float value) {
  if (std::isnan(value)) return "nan:" + hex16(std::bit_cast<std::uint32_t>(value)).substr(8);
  return shortest(value);
}

std::optional<double> exact_double(std::string_view text) { return exact_value<double, std::uint64_t>(text); }

std::optional<float> exact_float(std::string_view text) { return exact_value<float, std::uint32_t>(text); }

std::string part_text(const PartFile& part) {
  if (!name_characters(part.verb, false)) throw std::invalid_argument("a verb's name of other characters");
  if (part.shard.count < 1 || part.shard.index < 0 || part.shard.index >= part.shard.count ||
      part.replicates < 0 || part.replicates > replicates_max) {
    throw std::invalid_argument("a part outside its run");
  }
  if (part.values.size() !=
      static_cast<std::size_t>(shard_size(part.replicates, part.shard)) * part.values_per_replicate) {
    throw std::invalid_argument("a count of values that does not fit the part");
  }
  std::string text = "biplot-tools part " + std::to_string(part_format_version) + "\nverb " + part.verb +
                     "\nshard " + shard_text(part.shard) + "\ninputs " + hex16(part.inputs) + "\nreplicates " +
                     std::to_string(part.replicates) + "\nvalues " + std::to_string(part.values_per_replicate) +
                     " " + type_name(part.type) + "\n";
  for (const PartSetting& s : part.settings) {
    if (!name_characters(s.name, true)) throw std::invalid_argument("a setting's name of other characters");
    text += "setting ";
    text += s.name;
    if (!s.value.empty()) {
      text += ' ';
      text += escaped(s.value);
    }
    text += '\n';
  }
  for (const std::string& c : part.context) {
    text += "context ";
    text += escaped(c);
    text += '\n';
  }
  const std::size_t width = part.values_per_replicate;
  const auto count = static_cast<std::size_t>(shard_size(part.replicates, part.shard));
  for (std::size_t n = 0; n < count; ++n) {
    text += "replicate " + std::to_string(shard_replicate(part.shard, static_cast<std::int64_t>(n)));
    for (std::size_t k = 0; k < width; ++k) {
      const double value = part.values[n * width + k];
      text += ' ';
      if (part.type == PartValueType::f32) {
        const auto narrow = static_cast<float>(value);
        if (std::bit_cast<std::uint64_t>(static_cast<double>(narrow)) != std::bit_cast<std::uint64_t>(value)) {
          throw std::invalid_argument("an f32 value that is not a 32-bit one");
        }
        text += exact_text(narrow);
      } else {
        text += exact_text(value);
      }
    }
    text += '\n';
  }
  Fnv checksum;
  checksum.add(text);
  text += "end " + std::to_string(count) + " " + hex16(checksum.digest()) + "\n";
  return text;
}

std::vector<std::string_view> record_fields(std::string_view record) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= record.size()) {
    const std::size_t space = std::min(record.find(' ', at), record.size());
    words.push_back(record.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

ParsedPart parse_part(std::string_view text, std::string file) { return PartReader(text, std::move(file)).read(); }

std::int64_t context_line(const ParsedPart& part, std::size_t k) {
  if (k < part.context_lines.size()) return part.context_lines[k];
  const std::int64_t past = static_cast<std::int64_t>(k - part.context_lines.size());
  if (!part.context_lines.empty()) return part.context_lines.back() + 1 + past;
  return 7 + static_cast<std::int64_t>(part.part.settings.size()) + past;
}

PartFileError part_error(const ParsedPart& part, std::int64_t line, std::string_view message) {
  return PartFileError(part.file + ":" + std::to_string(line) + ": error: " + std::string(message));
}

ParsedPart merge_parts(std::span<const ParsedPart> parts) {
  if (parts.empty()) throw PartFileError("error: no part to merge");
  const ParsedPart& first = parts.front();
  const PartFile& a = first.part;
  // Step 1: every part belongs with the first one.
  std::map<std::int64_t, const ParsedPart*> by_index;
  for (const ParsedPart& given : parts) {
    const PartFile& b = given.part;
    if (b.values.size() != static_cast<std::size_t>(shard_size(b.replicates, b.shard)) * b.values_per_replicate) {
      throw std::invalid_argument("a part whose count of values does not fit it");
    }
    if (b.verb != a.verb) {
      throw mismatch(given, 2, first, "a part of " + b.verb + ", not of " + a.verb + " as the first part");
    }
    if (b.shard.count != a.shard.count) {
      throw mismatch(given, 3, first,
                     "part " + shard_text(b.shard) + " of a run split into " + std::to_string(b.shard.count) +
                         ", not " + std::to_string(a.shard.count) + " as part " + shard_text(a.shard));
    }
    if (b.inputs != a.inputs) {
      throw mismatch(given, 4, first, "made from other inputs (answers, data file or names) than the first part");
    }
    if (b.replicates != a.replicates) {
      throw mismatch(given, 5, first,
                     "a part of a run of " + std::to_string(b.replicates) + " replicates, not " +
                         std::to_string(a.replicates) + " as the first part");
    }
    if (b.values_per_replicate != a.values_per_replicate || b.type != a.type) {
      throw mismatch(given, 6, first,
                     std::to_string(b.values_per_replicate) + " values of " + type_name(b.type) +
                         " per replicate, not " + std::to_string(a.values_per_replicate) + " of " +
                         type_name(a.type) + " as the first part");
    }
    for (std::size_t k = 0; k < std::max(a.settings.size(), b.settings.size()); ++k) {
      const std::int64_t line =
          k < given.setting_lines.size() ? given.setting_lines[k] : 7 + static_cast<std::int64_t>(k);
      if (k >= b.settings.size()) {
        throw mismatch(given, line, first, "no setting " + a.settings[k].name + " here, as the first part has");
      }
      if (k >= a.settings.size() || b.settings[k].name != a.settings[k].name) {
        throw mismatch(given, line, first, "the setting " + b.settings[k].name + " is not the first part's");
      }
      if (b.settings[k].value != a.settings[k].value) {
        throw mismatch(given, line, first,
                       "the setting " + b.settings[k].name + " is " + shown(b.settings[k].value) + " here, " +
                           shown(a.settings[k].value) + " in the first part");
      }
    }
    if (b.context != a.context) {
      std::size_t k = 0;
      while (k < a.context.size() && k < b.context.size() && a.context[k] == b.context[k]) ++k;
      throw mismatch(given, context_line(given, k), first, "the run's results here differ from those of the first part");
    }
    const auto [at, added] = by_index.emplace(b.shard.index, &given);
    if (!added) {
      throw part_error(given, 3, "part " + shard_text(b.shard) + " is given twice: " + at->second->file +
                                     " is that part too");
    }
  }
  // Step 2: none is missing.
  std::vector<std::string> missing;
  for (std::int64_t k = 0; k < a.shard.count && missing.size() < 11; ++k) {
    if (by_index.count(k) == 0) missing.push_back(shard_text({k, a.shard.count}));
  }
  if (!missing.empty()) {
    const std::int64_t absent = a.shard.count - static_cast<std::int64_t>(by_index.size());
    std::string list;
    for (std::size_t k = 0; k < missing.size() && k < 10; ++k) list += (k == 0 ? "" : ", ") + missing[k];
    if (absent > 10) list += " and " + std::to_string(absent - 10) + " more";
    throw PartFileError("error: " + std::string(absent == 1 ? "part " : "parts ") + list + " of the run " +
                        (absent == 1 ? "is" : "are") + " missing");
  }
  // Step 3: the replicates in order: replicate r is in part r mod N.
  ParsedPart whole = first;
  whole.part.shard = Shard{};
  whole.part.values.clear();
  const std::size_t width = a.values_per_replicate;
  whole.part.values.reserve(static_cast<std::size_t>(a.replicates) * width);
  for (std::int64_t r = 1; r <= a.replicates; ++r) {
    const PartFile& part = by_index.at(r % a.shard.count)->part;
    const auto n = static_cast<std::size_t>((r - first_shard_replicate(part.shard)) / part.shard.count);
    whole.part.values.insert(whole.part.values.end(), part.values.begin() + static_cast<std::ptrdiff_t>(n * width),
                             part.values.begin() + static_cast<std::ptrdiff_t>((n + 1) * width));
  }
  return whole;
}

}  // namespace tools
