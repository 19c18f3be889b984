#pragma once
// The report of `biplot-tools check`: every finding as a message and the
// verdict after them, or the findings as a tab-separated table.

#include <ostream>
#include <string>

#include "tools/check/check_run.h"

namespace tools {

// The last line of the report: the verdict in a few words.
[[nodiscard]] std::string summary_of(const CheckedRun& checked);

// One message a line ("FILE:LINE:COLUMN: SEVERITY: TEXT"), then the verdict.
void write_check_text(const CheckedRun& checked, std::ostream& out);

// A header line, then one line per finding: its severity, file, line,
// column, the program's error code, the point concerned and the text.
void write_check_tsv(const CheckedRun& checked, std::ostream& out);

}  // namespace tools
