#include "tools/relate/relate_context.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "tools/shard/ordination_pairs.h"

namespace tools {

namespace {

constexpr std::string_view agreement_key = "agreement ";
constexpr std::string_view fault_key = "fault ";

std::optional<std::int32_t> ordination_of(std::string_view text) {
  std::int32_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

const char* fault_token(ConfigurationFault fault) {
  return fault == ConfigurationFault::zero_variance ? "zero-variance" : "not-finite";
}

void add_agreement(std::string& record, const Agreement& a) {
  for (const double v : {a.singular_value_sum, a.m12_squared, a.r, a.rv}) {
    record += ' ';
    record += exact_text(v);
  }
}

}  // namespace

std::vector<std::string> relate_context(std::span<const PairAgreement> observed,
                                        std::span<const FaultyConfiguration> faults) {
  std::vector<std::string> records;
  for (const PairAgreement& pair : observed) {
    std::string record(agreement_key);
    record += std::to_string(pair.first) + " " + std::to_string(pair.second);
    add_agreement(record, pair.objects);
    add_agreement(record, pair.variables);
    records.push_back(std::move(record));
  }
  for (const FaultyConfiguration& fault : faults) {
    records.push_back(std::string(fault_key) + std::to_string(fault.ordination) + " " + point_set_name(fault.set) +
                      " " + fault_token(fault.fault));
  }
  return records;
}

RelateContext read_relate_context(const ParsedPart& part) {
  RelateContext read;
  const std::vector<std::string>& context = part.part.context;
  std::int64_t last_line = context_line(part, 0);
  for (std::size_t k = 0; k < context.size(); ++k) {
    const std::string_view record = context[k];
    const std::int64_t line = context_line(part, k);
    if (record.starts_with(agreement_key)) {
      const std::vector<std::string_view> words = record_fields(record.substr(agreement_key.size()));
      PairAgreement pair;
      const std::optional<std::int32_t> first = words.size() == 10 ? ordination_of(words[0]) : std::nullopt;
      const std::optional<std::int32_t> second = words.size() == 10 ? ordination_of(words[1]) : std::nullopt;
      if (!first || !second) {
        throw part_error(part, line, "an agreement record is \"agreement FIRST SECOND\" and eight numbers");
      }
      pair.first = *first;
      pair.second = *second;
      double values[8];
      for (std::size_t w = 0; w < 8; ++w) {
        const std::optional<double> v = exact_double(words[w + 2]);
        if (!v) throw part_error(part, line, "number " + std::to_string(w + 1) + " of the agreement record is not one");
        values[w] = *v;
      }
      pair.objects = {values[0], values[1], values[2], values[3]};
      pair.variables = {values[4], values[5], values[6], values[7]};
      read.observed.push_back(pair);
      last_line = line;
    } else if (record.starts_with(fault_key)) {
      const std::vector<std::string_view> words = record_fields(record.substr(fault_key.size()));
      const std::optional<std::int32_t> ordination = words.size() == 3 ? ordination_of(words[0]) : std::nullopt;
      const bool objects = words.size() == 3 && words[1] == "objects";
      const bool variables = words.size() == 3 && words[1] == "variables";
      const bool zero = words.size() == 3 && words[2] == "zero-variance";
      const bool not_finite = words.size() == 3 && words[2] == "not-finite";
      if (!ordination || !(objects || variables) || !(zero || not_finite)) {
        throw part_error(part, line, "a fault record is \"fault ORDINATION objects|variables zero-variance|not-finite\"");
      }
      read.faults.push_back({*ordination, objects ? PointSet::objects : PointSet::variables,
                             zero ? ConfigurationFault::zero_variance : ConfigurationFault::not_finite});
    }
  }
  // Every pair of some number of ordinations, in their order.
  std::int32_t ordinations = 2;
  while (ordination_pair_count(ordinations) < read.observed.size()) ++ordinations;
  const std::vector<OrdinationPair> pairs = ordination_pairs(ordinations);
  bool whole = pairs.size() == read.observed.size();
  for (std::size_t k = 0; whole && k < pairs.size(); ++k) {
    whole = pairs[k].first == read.observed[k].first && pairs[k].second == read.observed[k].second;
  }
  if (!whole) {
    throw part_error(part, last_line, "the agreement records are not every pair of ordinations in their order");
  }
  return read;
}

}  // namespace tools
