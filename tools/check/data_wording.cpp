// The words of the data stage: what the program reads, the values that stop
// it or that it reads as NaN or an infinity, where the data end, and what
// the program leaves unread.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/ordination_data.h"
#include "textio/run_time_errors.h"
#include "tools/check/data_stage.h"
#include "tools/check/wording.h"

namespace tools {

namespace {

using Severity = Finding::Severity;

// Why a text that does not spell NaN or an infinity is read as one.
std::string special_reading(const std::string& text) {
  // Signs are dropped and letters raised before the comparison, so "-inf" becomes "INF" and needs
  // no explanation, while "na" becomes "NA" and gets the one for N. The cast to unsigned char
  // keeps toupper defined for bytes above 127.
  std::string word;
  for (const char c : text) {
    if (c != '+' && c != '-')
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (word == "NAN" || word == "INF" || word == "INFINITY") return {};
  // Whatever does not begin with N gets the wording for I, so a caller should pass only texts that
  // were read as NaN or an infinity.
  return word[0] == 'N' ? " (every value whose first letter is N or n is, R's NA among them)"
                        : " (every value whose first letter is I or i is)";
}

// What the counts ask of the file.
void tell_what_is_read(const analysis::RunParameters& p, const analysis::DerivedCounts& c,
                       const std::string& file, Findings& findings) {
  // With 2 ordinations, 3 objects, 4 variables and 2 dimensions this tells of 2 ordinations of 7
  // points, 2 values each, 28 values in all. The product starts from a 64-bit factor so that it is
  // not formed in 32 bits. The caller has made sure that there is at least one point to read.
  findings.add(Severity::note, file, {}, 0, {},
               "biplot-compare reads " + counted(p.ordination_count, "ordination", "ordinations") +
                   " of " + counted(c.point_count, "point", "points") + " (" +
                   counted(analysis::extent(p.object_count), "object", "objects") + ", then " +
                   counted(analysis::extent(p.variable_count), "variable", "variables") + "), " +
                   counted(analysis::extent(p.dimension_count), "value", "values") + " each (" +
                   counted(std::int64_t{p.ordination_count} * c.point_count *
                               analysis::extent(p.dimension_count),
                           "value", "values") +
                   "), every point from a new line");
}

// The counts that fit the file's lines: "with 2 ordinations and 2 objects,
// 4 variables would fit; or ...".
std::string fitting_counts(const std::vector<CountChange>& fits, const analysis::RunParameters& p) {
  // Joins the alternatives with "; or ", each a full proposal by itself. A change of variables or
  // ordinations names the two counts it keeps, because the new number fits only together with
  // them; a change of dimensions needs no such condition.
  std::string text;
  for (std::size_t n = 0; n < fits.size(); ++n) {
    if (n != 0) text += "; or ";
    const CountChange& fit = fits[n];
    switch (fit.count) {
      case CountChange::Count::dimensions:
        text += counted(fit.value, "dimension", "dimensions");
        break;
      case CountChange::Count::variables:
        text += "with " + counted(p.ordination_count, "ordination", "ordinations") + " and " +
                counted(p.object_count, "object", "objects") + ", " +
                counted(fit.value, "variable", "variables");
        break;
      case CountChange::Count::ordinations:
        text += "with " + counted(p.object_count, "object", "objects") + " and " +
                counted(p.variable_count, "variable", "variables") + ", " +
                counted(fit.value, "ordination", "ordinations");
        break;
    }
    text += " would fit";
  }
  return text;
}

// The file's lines against the lines the counts need, one point to a line,
// and what makes them differ: points missing or lines too many, a header
// line, a last line without its line end, lines that hold other than a
// point's values. Empty where the lines are as many as the points and each
// holds a point's values.
std::string lines_against_counts(const FileLines& lines, const analysis::RunParameters& p) {
  const FileShape& shape = lines.shape;
  const std::int64_t dimensions = p.dimension_count;
  // fields_per_line is 0 when the lines of values differ among themselves. That is not counted as
  // another width here; the first line that differs is reported further down instead.
  const bool other_values = shape.fields_per_line != 0 && shape.fields_per_line != dimensions;
  if (shape.lines == 0) return {};
  // The number of lines alone is not enough to stay silent: 14 lines for 14 points still need a
  // message when the last has no line end or the lines hold 3 values where a point has 2.
  if (shape.lines == lines.needed && shape.unended_line == 0 && !other_values) return {};
  const std::string text = counted(lines.needed, "line", "lines") + " needed (one for each point), " +
                           std::to_string(shape.lines) + " found";
  // A last line without its line end, where the lines are as many as the
  // points, is the whole story.
  if (shape.unended_line != 0 && shape.lines == lines.needed) {
    return text + ", but the last, line " + std::to_string(shape.unended_line) +
           ", has no line end, which biplot-compare needs to read it";
  }
  // A header line is read as the first point: without it, the lines of
  // numbers are what the counts need, or the points missing or lines too
  // many are counted without it.
  std::vector<std::string> parts;
  // A header is left out of the comparison. With 14 lines needed, 15 found and a header among
  // them, 14 lines of numbers remain.
  const std::int64_t lines_of_numbers = shape.lines - (shape.header_line != 0 ? 1 : 0);
  if (shape.header_line != 0) {
    const std::string header = "line " + std::to_string(shape.header_line) +
                               " holds no number, as a header line does, but biplot-compare "
                               "reads it as the first point";
    // Here the header explains the whole difference, so the text ends with it and no further cause
    // is listed. If the lines hold another number of values, the header is just the first of
    // several parts.
    if (lines_of_numbers == lines.needed && !other_values) {
      return text + ": " + header + "; without it the lines fit";
    }
    parts.push_back(header);
  }
  // Put before the missing or surplus lines, so that the reader knows the header is not counted
  // among them.
  const std::string without = shape.header_line != 0 ? "without it, " : "";
  // Negative when points are missing, positive when there are lines too many. 12 lines of numbers
  // against 14 needed give -2 and "2 points are missing". At most one of the four tests below
  // holds, and none does for 0.
  const std::int64_t off = lines_of_numbers - lines.needed;
  if (off == -1) parts.push_back(without + "a point is missing");
  if (off < -1) parts.push_back(without + counted(-off, "point is", "points are") + " missing");
  if (off == 1) parts.push_back(without + "a line too many");
  if (off > 1) parts.push_back(without + std::to_string(off) + " lines too many");
  // Lines that agree on a wrong width are described together. Otherwise the first line that
  // differs from a point's width is named, if there is one, and called short or long by comparison
  // with the dimensions.
  if (other_values) {
    parts.push_back("every line holds " + counted(shape.fields_per_line, "value", "values") +
                    " where a point has " + std::to_string(dimensions));
  } else if (shape.first_other_line != 0) {
    parts.push_back(std::string("the first ") +
                    (shape.first_other_fields < dimensions ? "short" : "long") +
                    " point is on line " + std::to_string(shape.first_other_line) + " (" +
                    counted(shape.first_other_fields, "value", "values") + " of " +
                    std::to_string(dimensions) + ")");
  }
  // A count that would fit is offered whenever file_lines found one. The remark that none fits is
  // kept for files that are off by two lines or more, so a single missing or extra line does not
  // draw it.
  if (!lines.fits.empty()) {
    parts.push_back(fitting_counts(lines.fits, p));
  } else if (off < -1 || off > 1) {
    parts.push_back("no change of one count makes them fit");
  }
  // The first part follows a colon and the later ones a semicolon, as in "14 lines needed (one for
  // each point), 13 found: a point is missing". Without parts the text stands alone.
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? ": " : "; ") + part;
  return text + joined;
}

// The findings of the reading itself.
void tell_reading(const DataStage& stage, const LoadedRun& run, Findings& findings) {
  const DataReading& reading = stage.reading;
  const std::string& file = stage.file;
  const analysis::RunParameters& p = run.parameters;
  // Labels a point by its names, with its dimension where a single value is meant and without it
  // where the whole point is.
  const auto coordinate = [&](Coordinate at, bool with_dimension) {
    return coordinate_label(run.names, p, at, with_dimension);
  };
  // These findings carry an error code, which marks them as places where the program stops; the
  // special values further down carry 0, because the program reads on past them.
  for (const ValueFinding& bad : reading.bad_values) {
    findings.add(Severity::error, file, bad.place, textio::error_illegal_numeric_character, bad.at,
                 quoted(bad.text) + " at " + coordinate(bad.at, true) + " is not a number: " +
                     findings.stops_with(textio::error_illegal_numeric_character));
  }
  // The list may hold fewer values than were met, so the rest are told as a number: 12 counted and
  // 10 listed give "2 more values". The same is done for the special values.
  if (reading.bad_value_count > static_cast<std::int64_t>(reading.bad_values.size())) {
    findings.add(
        Severity::note, file, {}, 0, {},
        counted(reading.bad_value_count - static_cast<std::int64_t>(reading.bad_values.size()),
                "more value", "more values") +
            " that are not numbers" + (reading.stopped_at.line != 0 ? ", then check stopped" : ""));
  }
  // A line of 0 means that the check was not cut short.
  if (reading.stopped_at.line != 0) {
    findings.add(Severity::note, file, reading.stopped_at, 0, {},
                 "check stopped reading here, at the " + std::to_string(bad_values_read) +
                     "th value that is not a number (biplot-compare stops at the first)");
  }
  // Other end codes do not come this far, as read_data_stage throws for them.
  if (reading.end_code == textio::error_read_past_end) {
    std::string text = "the data end at " + coordinate(reading.end_at, false);
    // The dimension is told only when the point was begun. If its first value is already missing,
    // the whole point is, and "dimension 1" would suggest that part of it had been read.
    if (p.dimension_count > 1 && reading.end_at.dimension > 1) {
      text += ", dimension " + std::to_string(reading.end_at.dimension);
    }
    // The missing line end is given as the reason only if it is on the very line where the data
    // end.
    if (reading.unended_line != 0 && reading.unended_line == reading.end_place.line) {
      text += " (line " + std::to_string(reading.unended_line) +
              " has no line end, and biplot-compare cannot read a line without one)";
    }
    findings.add(Severity::error, file, reading.end_place, reading.end_code, reading.end_at,
                 text + ": " + findings.stops_with(reading.end_code));
  }
  for (const ValueFinding& special : reading.special_values) {
    findings.add(Severity::error, file, special.place, 0, special.at,
                 quoted(special.text) + " at " + coordinate(special.at, true) + " is read as " +
                     (std::isnan(special.value) ? "not a number" : "an infinity") +
                     special_reading(special.text));
    // With no error code there is no stop to report, so this fault is what the verdict uses to say
    // that the run completes with unusable results.
    findings.add_fault("gives NaN or infinite results");
  }
  if (reading.special_value_count > static_cast<std::int64_t>(reading.special_values.size())) {
    findings.add(Severity::note, file, {}, 0, {},
                 counted(reading.special_value_count -
                             static_cast<std::int64_t>(reading.special_values.size()),
                         "more value", "more values") +
                     " read as not a number or an infinity");
  }
  if (reading.spanning_points != 0) {
    findings.add(Severity::warning, file, {reading.first_spanning_from, 1}, 0,
                 reading.first_spanning,
                 counted(reading.spanning_points, "point takes", "points take") +
                     " values from more than one line (the first, " +
                     coordinate(reading.first_spanning, false) + ", lines " +
                     std::to_string(reading.first_spanning_from) + " to " +
                     std::to_string(reading.first_spanning_to) +
                     "): where the file holds one point to a line, a value is missing");
  }
  // Reading resumes on a new line after each point, so extra numbers on a point's last line are
  // lost without an error from the program. That is why they are pointed out here.
  if (reading.surplus_records != 0) {
    findings.add(Severity::warning, file, reading.first_surplus, 0, {},
                 "numbers follow the last value of a point on " +
                     counted(reading.surplus_records, "line", "lines") + " (the first here, " +
                     counted(reading.first_surplus_count, "number", "numbers") +
                     "): biplot-compare passes over the rest of a point's last line");
  }
  // What follows the last point has a meaning only if that point was reached. When the data ended
  // early, the finding on the end has already covered it.
  const bool complete = reading.end_code == 0;
  if (complete && reading.leftover_records != 0) {
    findings.add(
        Severity::error, file, reading.first_leftover, 0, {},
        counted(reading.leftover_records, "line", "lines") + " of data (" +
            counted(reading.leftover_values, "value", "values") + ")" +
            (reading.leftover_records == 1 ? " follows" : " follow") + " the last point" +
            (reading.last_line != 0 ? ", on line " + std::to_string(reading.last_line) : "") +
            ": biplot-compare never reads " + (reading.leftover_records == 1 ? "it" : "them") +
            ", so the counts do not fit the file");
    // The program does not stop over unread lines, so the fault carries them to the verdict.
    findings.add_fault("leaves data of " + quoted(file) + " unread");
  }
  // Concerns a run that had its points without this line. If the line was needed for a point, the
  // data ended early and the finding above gave the missing line end as the reason.
  if (complete && reading.unended_line != 0) {
    findings.add(Severity::error, file, {reading.unended_line, 1}, 0, {},
                 "the last line has no line end: biplot-compare never reads it");
    findings.add_fault("leaves data of " + quoted(file) + " unread");
  }
  // Present only when the check read the file a second time. An empty text means that lines and
  // points agree, and then no note is added.
  if (stage.lines) {
    std::string text = lines_against_counts(*stage.lines, p);
    if (!text.empty()) findings.add(Severity::note, file, {}, 0, {}, std::move(text));
  }
}

}  // namespace

// A file that does not exist and one left unread each end the telling early, because there is no
// reading to describe. Otherwise the findings of the reading are added and then put in the order
// of the lines.
void tell_data(const DataStage& stage, const LoadedRun& run, Findings& findings) {
  const std::string& file = stage.file;
  if (stage.created) {
    // If points are wanted, the new empty file stops the program at the first value, hence the
    // place 1, 1, 1 and the error code. If none are, the run goes on, and the created file is
    // recorded as a fault instead.
    if (stage.reads) {
      findings.add(Severity::error, file, {}, textio::error_read_past_end, {1, 1, 1},
                   "no such file: biplot-compare creates it empty and stops at its first value "
                   "with " +
                       program_error(textio::error_read_past_end));
    } else {
      findings.add(Severity::error, file, {}, 0, {},
                   "no such file: biplot-compare creates it empty (and reads nothing from it)");
      findings.add_fault("creates " + quoted(file));
    }
    return;
  }
  // Told before the test for an unread file, so a FIFO or a device also gets the note on what the
  // program will ask of it.
  if (stage.reads) tell_what_is_read(run.parameters, run.counts, file, findings);
  if (!stage.left_unread.empty()) {
    findings.add(Severity::error, file, {}, 0, {},
                 stage.left_unread +
                     ": check does not read it, so as to leave its data to biplot-compare "
                     "(and not to wait for an end that may never come), and the run cannot be "
                     "judged without reading it");
    // Worded to fit into the sentence of summary_of, which puts it after "without reading".
    findings.unjudged = quoted(file) + ", " + stage.left_unread;
    return;
  }
  // In the order of the file, as the program meets them; the findings on
  // the whole file after those on its lines.
  const std::size_t first = findings.list.size();
  tell_reading(stage, run, findings);
  findings.order_by_line(first);
}

}  // namespace tools
