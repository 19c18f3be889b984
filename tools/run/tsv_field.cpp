#include "tools/run/tsv_field.h"

#include "tools/text/shown_text.h"

namespace tools {

std::string tsv_field(std::string_view text) { return shown_text(text); }

}  // namespace tools
