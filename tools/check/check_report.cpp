/*
 * Turns a finished CheckedRun into text, either as messages closed by a verdict or as a table of
 * the findings alone. The verdict takes the first case that holds: no errors, a stop, a data file
 * left unread, and last the faults of a run that completes. Both writers keep the findings in
 * their stored order, and warnings alone do not spoil the verdict.
 */
#include "tools/check/check_report.h"

#include "tools/check/wording.h"
#include "tools/run/tsv_field.h"
#include "tools/text/shown_text.h"

namespace tools {

std::string summary_of(const CheckedRun& checked) {
  std::string text = "check: ";
  if (checked.errors == 0) {
    const analysis::RunParameters& p = checked.run.parameters;
    // One factor is widened to 64 bits before the product is formed, so that it cannot overflow 32
    // bits. 3 ordinations of 20 points give 60.
    text += shown_text(checked.data_file) + " fits its answers: biplot-compare reads all " +
            std::to_string(std::int64_t{checked.run.counts.point_count} * p.ordination_count) +
            " points and gives finite distances";
    if (checked.warnings != 0)
      text += " (" + counted(checked.warnings, "warning", "warnings") + ")";
    return text;
  }
  text += counted(checked.errors, "error", "errors") + ", " +
          counted(checked.warnings, "warning", "warnings") + ": ";
  if (checked.stop >= 0) {
    const Finding& f = checked.findings[static_cast<std::size_t>(checked.stop)];
    text += "biplot-compare stops";
    // A stop may have no position, as when the data file does not exist; the place is then left
    // out.
    if (f.place.line > 0) {
      text += " at " + shown_text(f.file) + ":" + std::to_string(f.place.line) + ":" +
              std::to_string(f.place.column);
    }
    return text + " with " + program_error(f.program_error);
  }
  if (!checked.unjudged.empty()) {
    return text + "the run cannot be judged without reading " + checked.unjudged +
           ", which check leaves to biplot-compare";
  }
  text += "biplot-compare completes, but ";
  for (std::size_t n = 0; n < checked.faults.size(); ++n) {
    // Three faults join as "a, b and c", two as "a and b".
    if (n != 0) text += n + 1 == checked.faults.size() ? " and " : ", ";
    text += checked.faults[n];
  }
  return text;
}

void write_check_text(const CheckedRun& checked, std::ostream& out) {
  for (const Finding& f : checked.findings) out << message_of(f) << '\n';
  out << summary_of(checked) << '\n';
}

void write_check_tsv(const CheckedRun& checked, std::ostream& out) {
  out << "severity\tfile\tline\tcolumn\terror\tordination\tpoint\tdimension\tmessage\n";
  // Zero or less means that the field does not apply, so the cell stays empty.
  const auto number = [](std::int64_t n) { return n > 0 ? std::to_string(n) : std::string(); };
  for (const Finding& f : checked.findings) {
    out << severity_name(f.severity) << '\t' << tsv_field(f.file) << '\t' << number(f.place.line)
        << '\t' << number(f.place.column) << '\t' << number(f.program_error) << '\t'
        << number(f.at.ordination) << '\t' << number(f.at.point) << '\t' << number(f.at.dimension)
        << '\t' << tsv_field(f.text) << '\n';
  }
}

}  // namespace tools
