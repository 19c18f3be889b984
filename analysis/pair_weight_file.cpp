#include "analysis/pair_weight_file.h"

#include <string_view>

#include "textio/free_format_output.h"
#include "textio/units.h"

namespace analysis {

namespace {
constexpr std::int32_t pair_weight_unit = 2;
constexpr std::string_view pair_weight_file_name = "Q.TXT";
}  // namespace

void write_pair_weight_file(const char (&data_file_name)[data_file_name_length],
                            const RunParameters& p, const DerivedCounts& c,
                            const PairWeightMatrix& pair_weights) {
  textio::open_unit(pair_weight_unit, pair_weight_file_name.data(), pair_weight_file_name.size(),
                    textio::Direction::write);
  const textio::UnitDesignation unit = textio::unit_number(pair_weight_unit);

  textio::start_write(unit);
  textio::put_item(std::string_view(data_file_name, data_file_name_length));
  textio::finish_write();

  textio::start_write(unit);
  textio::put_item(p.ordination_count);
  textio::put_item(c.pair_count);
  textio::finish_write();

  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    textio::start_write(unit);
    // A row lies across the whole matrix: one weight in every column.
    if (c.pair_count > 0) {
      textio::put_items(&pair_weights(i, 1), static_cast<std::size_t>(c.pair_count),
                        static_cast<std::size_t>(pair_weights.ordinations));
    }
    textio::finish_write();
  }
  textio::close_unit(pair_weight_unit);
}

}  // namespace analysis
