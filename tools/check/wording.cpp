#include "tools/check/wording.h"

#include "tools/text/shown_text.h"

namespace tools {

std::string counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string quoted(const std::string& text) {
  std::string quote(1, '\'');
  quote += shown_text(text);
  quote += '\'';
  return quote;
}

std::string point_label(const Names& names, const analysis::RunParameters& p, std::int32_t j) {
  if (p.object_count < 0) return "point " + std::to_string(j);
  if (j <= p.object_count) return names.labelled(Names::Kind::object, j);
  return names.labelled(Names::Kind::variable, j - p.object_count);
}

std::string coordinate_label(const Names& names, const analysis::RunParameters& parameters,
                             Coordinate at, bool with_dimension) {
  std::string text = names.labelled(Names::Kind::ordination, at.ordination) + ", " +
                     point_label(names, parameters, at.point);
  if (with_dimension) text += ", dimension " + std::to_string(at.dimension);
  return text;
}

}  // namespace tools
