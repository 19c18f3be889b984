#include "tools/shard/observed_distances.h"

#include <algorithm>
#include <charconv>

#include "analysis/distance_report.h"
#include "tools/shard/ordination_pairs.h"

namespace tools {

namespace {

constexpr std::string_view key = "distances ";

bool count_of(std::string_view text, std::int32_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= 0;
}

}  // namespace

ObservedDistances observed_of(const analysis::DistanceMatrix& distances, std::int32_t pair_count) {
  ObservedDistances observed{distances.ordinations, pair_count, {}};
  for (const OrdinationPair& pair : ordination_pairs(distances.ordinations)) {
    observed.raw.push_back(distances(pair.first, pair.second));
  }
  return observed;
}

std::string distances_context(const ObservedDistances& observed) {
  std::string record(key);
  record += std::to_string(observed.ordinations);
  record += ' ';
  record += std::to_string(observed.pair_count);
  for (const float d : observed.raw) {
    record += ' ';
    record += exact_text(d);
  }
  return record;
}

ObservedDistances read_distances_context(const ParsedPart& part) {
  const std::vector<std::string>& context = part.part.context;
  for (std::size_t k = 0; k < context.size(); ++k) {
    if (!context[k].starts_with(key)) continue;
    const std::int64_t line = context_line(part, k);
    const std::vector<std::string_view> words = record_fields(std::string_view(context[k]).substr(key.size()));
    ObservedDistances observed;
    if (words.size() < 2 || !count_of(words[0], observed.ordinations) || !count_of(words[1], observed.pair_count) ||
        words.size() != 2 + ordination_pair_count(observed.ordinations)) {
      throw part_error(part, line, "the distances record is not \"distances ORDINATIONS PAIRS\" and a distance per pair");
    }
    for (std::size_t w = 2; w < words.size(); ++w) {
      const std::optional<float> d = exact_float(words[w]);
      if (!d) throw part_error(part, line, "distance " + std::to_string(w - 1) + " of the distances record is not a number");
      observed.raw.push_back(*d);
    }
    return observed;
  }
  throw part_error(part, context_line(part, 0), "the part holds no distances record: the run's own distances are missing");
}

float normalized_distance(float raw, float constant) {
  float value = raw;
  analysis::normalize_distance_row(1, analysis::DistanceMatrix{&value, 1}, constant);
  return value;
}

std::vector<float> normalized_pairs(const ObservedDistances& observed) {
  const float constant = analysis::normalizing_constant(observed.pair_count);
  std::vector<float> normalized(observed.raw.begin(), observed.raw.end());
  for (float& value : normalized) value = normalized_distance(value, constant);
  return normalized;
}

std::vector<float> square_matrix(std::span<const float> pair_values, std::int32_t ordinations) {
  const auto n = static_cast<std::size_t>(std::max(ordinations, 0));
  std::vector<float> matrix(n * n, 0.0f);
  std::size_t at = 0;
  for (const OrdinationPair& pair : ordination_pairs(ordinations)) {
    const auto i = static_cast<std::size_t>(pair.first - 1), l = static_cast<std::size_t>(pair.second - 1);
    matrix[i + n * l] = pair_values[at];
    matrix[l + n * i] = pair_values[at];
    ++at;
  }
  return matrix;
}

}  // namespace tools
