/*
 * Ties a part to the run it was computed from, and reads back what merge needs. run_part begins a
 * part with the run's fingerprint, its distances and its ordination names, and the verb adds
 * settings and values afterwards. On the reading side, read_names_context rebuilds the names from
 * the context, while part_setting and part_seed look up settings. Their errors carry the line of
 * the record or setting at fault.
 */
#include "tools/shard/run_context.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "tools/shard/observed_distances.h"

namespace tools {

namespace {

constexpr std::string_view name_key = "name ";

// A count as 4 bytes, lowest first, for the fingerprint.
void add_count(std::string& bytes, std::int32_t count) {
  auto value = static_cast<std::uint32_t>(count);
  for (int k = 0; k < 4; ++k) {
    bytes += static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace

// Hashes four texts in a fixed order: counts, data file name, coordinate bytes, names. Changing
// that order or the layout of any text changes every fingerprint, so parts written before and
// after would no longer merge. Coordinates count by their bits: 0.0 and -0.0 differ.
std::uint64_t run_fingerprint(const LoadedRun& run) {
  const analysis::RunParameters& p = run.parameters;
  std::string counts;
  for (const std::int32_t c : {p.dimension_count, p.ordination_count, p.object_count, p.variable_count,
                               p.weighting_option}) {
    add_count(counts, c);
  }
  const analysis::CoordinateArray& c = run.arrays.coordinates;
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size.
  const std::size_t values = static_cast<std::size_t>(std::max(c.ordinations, 0)) *
                             static_cast<std::size_t>(std::max(c.points, 0)) *
                             static_cast<std::size_t>(std::max(c.dimensions, 0));
  const std::string_view coordinates(reinterpret_cast<const char*>(c.data), c.data == nullptr ? 0 : values * sizeof(float));
  // Every name the run can show, each as its kind, its index and its text
  // ("" where it has none).
  std::string names;
  const std::pair<Names::Kind, std::int32_t> kinds[] = {{Names::Kind::ordination, p.ordination_count},
                                                        {Names::Kind::object, p.object_count},
                                                        {Names::Kind::variable, p.variable_count}};
  for (const auto& [kind, count] : kinds) {
    for (std::int32_t index = 1; index <= count; ++index) {
      const std::string* name = run.names.find(kind, index);
      add_count(names, static_cast<std::int32_t>(kind));
      add_count(names, index);
      // The length -1 tells a missing name from an empty one, whose length is 0, and the length
      // ahead of the text fixes where each name ends.
      add_count(names, name == nullptr ? -1 : static_cast<std::int32_t>(name->size()));
      if (name != nullptr) names += *name;
    }
  }
  const std::string_view texts[] = {counts, run.data_file_name, coordinates, names};
  return input_fingerprint(texts);
}

std::vector<std::string> names_context(const Names& names, std::int32_t ordinations) {
  std::vector<std::string> records;
  for (std::int32_t i = 1; i <= ordinations; ++i) {
    // An unnamed ordination leaves no record, which is why each record carries its index: with
    // only 1 and 3 named, the records are "name 1 ..." and "name 3 ...".
    if (const std::string* name = names.find(Names::Kind::ordination, i)) {
      records.push_back(std::string(name_key) + std::to_string(i) + " " + *name);
    }
  }
  return records;
}

Names read_names_context(const ParsedPart& part) {
  Names names;
  const std::vector<std::string>& context = part.part.context;
  for (std::size_t k = 0; k < context.size(); ++k) {
    const std::string_view record = context[k];
    if (!record.starts_with(name_key)) continue;
    const std::string_view rest = record.substr(name_key.size());
    // Only the first space separates, so "name 2 Left half" gives index 2 and the text "Left half"
    // with its blank kept.
    const std::size_t space = rest.find(' ');
    std::int32_t index = 0;
    const std::string_view number = rest.substr(0, space);
    const auto read = std::from_chars(number.data(), number.data() + number.size(), index);
    // from_chars stops quietly at the first non-digit, so the end pointer must be compared too:
    // "2x" would otherwise pass as 2.
    if (space == std::string_view::npos || read.ec != std::errc() || read.ptr != number.data() + number.size() ||
        index < 1) {
      throw part_error(part, context_line(part, k), "a name record is \"name ORDINATION TEXT\"");
    }
    names.set(Names::Kind::ordination, index, std::string(rest.substr(space + 1)));
  }
  return names;
}

// The values are still empty on return. The verb must append values_per_replicate values for each
// replicate of the shard before part_text accepts the part: part 1/4 of 10 replicates holds 1, 5
// and 9, so with 2 values each it needs 6.
PartFile run_part(std::string verb, const LoadedRun& run, Shard shard, std::int64_t replicates,
                  std::size_t values_per_replicate, PartValueType type) {
  PartFile part;
  part.verb = std::move(verb);
  part.shard = shard;
  part.inputs = run_fingerprint(run);
  part.replicates = replicates;
  part.values_per_replicate = values_per_replicate;
  part.type = type;
  part.context.push_back(distances_context(observed_of(run.arrays.distances, run.counts.pair_count)));
  for (std::string& record : names_context(run.names, run.parameters.ordination_count)) {
    part.context.push_back(std::move(record));
  }
  return part;
}

// The reference points into `part` and is valid only as long as it is. Where a name occurs twice,
// the first setting counts.
const std::string& part_setting(const ParsedPart& part, std::string_view name) {
  for (const PartSetting& setting : part.part.settings) {
    if (setting.name == name) return setting.value;
  }
  throw part_error(part, setting_line(part, name), "the part has no setting " + std::string(name));
}

std::uint64_t part_seed(const ParsedPart& part) {
  const std::string& text = part_setting(part, "seed");
  std::uint64_t seed = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), seed);
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  // Digits alone are not enough: 18446744073709551616 passes the digit test, but from_chars
  // reports it as out of range.
  if (!digits || read.ec != std::errc() || read.ptr != text.data() + text.size()) {
    throw part_error(part, setting_line(part, "seed"), "the seed is a whole number from 0 to 18446744073709551615");
  }
  return seed;
}

std::int64_t setting_line(const ParsedPart& part, std::string_view name) {
  const std::vector<PartSetting>& settings = part.part.settings;
  for (std::size_t k = 0; k < settings.size(); ++k) {
    if (settings[k].name == name && k < part.setting_lines.size()) return part.setting_lines[k];
  }
  return 7 + static_cast<std::int64_t>(settings.size());
}

}  // namespace tools
