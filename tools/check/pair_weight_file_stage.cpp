#include "tools/check/pair_weight_file_stage.h"

#include <cstring>

namespace tools {

UnitFileAccess examine_pair_weight_file() {
  char field[analysis::data_file_name_length];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, "Q.TXT", 5);
  return examine_unit_file(field);
}

}  // namespace tools
