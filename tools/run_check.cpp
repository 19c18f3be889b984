#include "tools/run_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/distance_report.h"
#include "analysis/ordination_data.h"
#include "analysis/pair_weights.h"
#include "textio/run_time_errors.h"
#include "tools/data_file_access.h"
#include "tools/dialogue_answers.h"
#include "tools/messages.h"

namespace tools {

namespace {

using Severity = Finding::Severity;

std::string counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Why a text that does not spell NaN or an infinity is read as one.
std::string special_reading(const std::string& text) {
  std::string word;
  for (const char c : text) {
    if (c != '+' && c != '-')
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (word == "NAN" || word == "INF" || word == "INFINITY") return {};
  return word[0] == 'N' ? " (every value whose first letter is N or n is, R's NA among them)"
                        : " (every value whose first letter is I or i is)";
}

const char* const option_meanings[] = {"vector length squared", "vector length not squared"};

// What each count means, and what a count of 0 or less does to the run.
struct CountMeaning {
  const char* one;
  const char* many;
  const char* consequence;
};
const CountMeaning count_meanings[4] = {
    {"dimension", "dimensions",
     "every point still takes a line of the data file but no value, and every weight is NaN"},
    {"ordination", "ordinations", "nothing is read and nothing is compared"},
    {"object", "objects", "there are no pairs, and every normalized distance is NaN"},
    {"variable", "variables", "there are no pairs, and every normalized distance is NaN"},
};

class Checker {
 public:
  Checker(CheckedRun& checked, bool go_on, std::string names_file)
      : checked_(checked), go_on_(go_on), names_file_(std::move(names_file)) {}
  void run(const std::string& answers_path);

 private:
  void add(Severity severity, const std::string& file, Place place, std::int32_t code,
           Coordinate at, std::string text) {
    if (stopped_) code = 0;  // the program has stopped before
    if (code != 0) stopped_ = true;
    if (severity == Severity::error) ++checked_.errors;
    if (severity == Severity::warning) ++checked_.warnings;
    checked_.findings.push_back({severity, file, place, code, at, std::move(text)});
  }
  std::string stops_with(std::int32_t code) const {
    return !stopped_ ? "biplot-compare stops with " + program_error(code)
                     : "biplot-compare would stop with " + program_error(code);
  }
  std::string coordinate(Coordinate at, bool with_dimension) const {
    const LoadedRun& run = checked_.run;
    std::string text = run.names.labelled(Names::Kind::ordination, at.ordination) + ", " +
                       point_label(run.names, run.parameters, at.point);
    if (with_dimension) text += ", dimension " + std::to_string(at.dimension);
    return text;
  }

  void fault(const std::string& what) {
    for (const std::string& known : checked_.faults) {
      if (known == what) return;
    }
    checked_.faults.push_back(what);
  }

  bool name_and_open();
  void names_beyond_counts();
  bool counts();
  void data();
  void data_reading(DataReading& reading, int fd);
  void read_findings(DataReading& reading, int fd);
  void counts_that_fit(int fd);
  void results(const DataReading& reading);
  void pair_weight_file();

  CheckedRun& checked_;
  bool go_on_;
  DialogueAnswers answers_;
  std::string& answers_file_ = checked_.answers_file;  // as named in messages
  std::string& data_file_ = checked_.data_file;        // as the program names it
  std::string names_file_;                             // the names file, when there is one
  bool created_ = false;
  bool fifo_ = false;
  // A finding has said where the program stops: it alone keeps its error code.
  bool stopped_ = false;
};

void Checker::run(const std::string& answers_path) {
  answers_ = read_answers_file(answers_path);
  LoadedRun& run = checked_.run;
  run.data_file_name.assign(answers_.name_field, sizeof answers_.name_field);
  run.parameters = answers_.parameters;
  run.counts = analysis::derive_counts(run.parameters);
  if (!name_and_open()) return;
  if (!counts()) return;
  data();
  pair_weight_file();
}

// The name line and the open that follows it at once.
bool Checker::name_and_open() {
  if (answers_.error != 0 && answers_.error_question == 0) {
    add(Severity::error, answers_file_, answers_.error_place, answers_.error, {},
        "the answers end before the data file's name: " + stops_with(answers_.error));
    return false;
  }
  const Place name_place{answers_.name_line_number, 1};
  const DataFileAccess access = examine_data_file(answers_.name_field);
  data_file_ = access.name;
  const std::string& line = answers_.name_line;
  if (line.find_first_not_of(' ', analysis::data_file_name_length) != std::string::npos) {
    std::size_t end = line.find_last_not_of(' ');
    add(Severity::warning, answers_file_, answers_.name_cut, 0, {},
        "the name line holds " + std::to_string(end + 1) +
            " characters; biplot-compare uses only the first " +
            std::to_string(analysis::data_file_name_length) + " and opens " + quoted(data_file_) +
            ", not " +
            quoted(
                line.substr(line.find_first_not_of(' '), end + 1 - line.find_first_not_of(' '))));
  }
  if (access.outcome == DataFileAccess::Outcome::fails) {
    const std::int32_t code = access.code;
    std::string what;
    if (code == textio::error_bad_file_specification) {
      what = "the name line is blank";
    } else if (access.is_directory) {
      what = quoted(data_file_) + " is a directory";
    } else if (code == EACCES && access.exists) {
      what = quoted(data_file_) +
             " cannot be opened for reading and writing, as biplot-compare opens its data file "
             "(give yourself write permission, or use a writable copy)";
    } else if (code == EACCES) {
      what = "no such file, and biplot-compare may not create it in its folder";
    } else if (code == ENOENT) {
      what = "the folder of " + quoted(data_file_) + " does not exist";
    } else if (code == EFBIG) {
      what = quoted(data_file_) + " is 4 GiB or larger";
    } else {
      what = "biplot-compare cannot open " + quoted(data_file_);
    }
    add(Severity::error, answers_file_, name_place, code, {}, what + ": " + stops_with(code));
  } else {
    add(Severity::note, answers_file_, name_place, 0, {},
        "biplot-compare opens the data file " + quoted(data_file_));
  }
  created_ = access.outcome == DataFileAccess::Outcome::created;
  fifo_ = access.is_fifo;
  return true;
}

// A names file that names more than the counts give: one or the other is
// not of this run.
void Checker::names_beyond_counts() {
  const analysis::RunParameters& p = answers_.parameters;
  const struct {
    Names::Kind kind;
    std::int32_t count;
    const char* one;
    const char* many;
  } kinds[] = {{Names::Kind::ordination, p.ordination_count, "ordination", "ordinations"},
               {Names::Kind::object, p.object_count, "object", "objects"},
               {Names::Kind::variable, p.variable_count, "variable", "variables"}};
  for (const auto& k : kinds) {
    const std::int32_t highest = checked_.run.names.highest(k.kind);
    if (highest <= k.count) continue;
    add(Severity::warning, names_file_, {}, 0, {},
        std::string("names ") + k.one + " " + std::to_string(highest) + ", but the answers give " +
            counted(k.count, k.one, k.many) +
            ": the names or the counts are not those of this run");
  }
}

// The five counts, and what each means for the run.
bool Checker::counts() {
  const int read = answers_.error != 0 ? answers_.error_question - 1 : 5;  // answers read
  const std::array<std::int32_t, 5> values = answer_values(answers_.parameters);
  if (read == 5) {
    const analysis::RunParameters& p = answers_.parameters;
    std::string option = "weighting option " + std::to_string(p.weighting_option);
    if (p.weighting_option == 0 || p.weighting_option == 1) {
      option += std::string(" (") + option_meanings[p.weighting_option] + ")";
    }
    add(Severity::note, answers_file_, {answers_.places[0].line, answers_.places[0].column}, 0, {},
        counted(p.dimension_count, "dimension", "dimensions") + ", " +
            counted(p.ordination_count, "ordination", "ordinations") + ", " +
            counted(p.object_count, "object", "objects") + ", " +
            counted(p.variable_count, "variable", "variables") + "; " + option);
  }
  for (int q = 0; q < read && q < 4; ++q) {
    if (values[q] > 0) continue;
    const CountMeaning& m = count_meanings[q];
    add(Severity::warning, answers_file_, answers_.places[q], 0, {},
        std::to_string(values[q]) + " " + m.many + (answers_.given[q] ? "" : " (a null answer)") +
            ": " + m.consequence);
  }
  if (read == 5) {
    const std::int32_t option = values[4];
    if (option != 0 && option != 1) {
      add(Severity::warning, answers_file_, answers_.places[4], 0, {},
          "weighting option " + std::to_string(option) +
              " is neither 0 (vector length squared) nor 1 (vector length not squared): "
              "biplot-compare then divides each length by the largest squared length of its "
              "kind, which gives weights that depend on the units and may exceed 1");
    }
  }
  if (read == 5 && !names_file_.empty()) names_beyond_counts();
  if (answers_.error != 0) {
    const char* asked = answer_names[static_cast<std::size_t>(answers_.error_question - 1)];
    if (answers_.error == textio::error_read_past_end) {
      add(Severity::error, answers_file_, answers_.error_place, answers_.error, {},
          std::string("the answers end before the number of ") + asked + ": " +
              stops_with(answers_.error));
    } else {
      add(Severity::error, answers_file_, answers_.error_place, answers_.error, {},
          std::string("the answer for the ") + (answers_.error_question == 5 ? "" : "number of ") +
              asked + ", " + quoted(answers_.error_text) +
              ", is not a whole number: " + stops_with(answers_.error));
    }
    return false;
  }
  if (!analysis::counts_fit(answers_.parameters)) {
    add(Severity::error, answers_file_, answers_.places[0], textio::error_buffer_allocation, {},
        "the counts are too large for the arrays (objects + variables and objects x variables "
        "must fit in 32 bits, each array in 2^31 - 1 bytes): " +
            stops_with(textio::error_buffer_allocation));
    return false;
  }
  return true;
}

void Checker::data() {
  if (stopped_) return;  // the open has failed
  LoadedRun& run = checked_.run;
  const analysis::RunParameters& p = run.parameters;
  const analysis::DerivedCounts& c = run.counts;
  const bool reads = p.ordination_count > 0 && c.point_count > 0;
  if (created_) {
    if (reads) {
      add(Severity::error, data_file_, {}, textio::error_read_past_end, {1, 1, 1},
          "no such file: biplot-compare creates it empty and stops at its first value with " +
              program_error(textio::error_read_past_end));
    } else {
      add(Severity::error, data_file_, {}, 0, {},
          "no such file: biplot-compare creates it empty (and reads nothing from it)");
      fault("creates " + quoted(data_file_));
    }
    return;
  }
  if (reads) {
    add(Severity::note, data_file_, {}, 0, {},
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
  if (fifo_) {
    add(Severity::warning, data_file_, {}, 0, {},
        "a FIFO: check does not read it, so as to leave its data to biplot-compare");
    return;
  }
  const int fd = ::open(data_file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw InputError(data_file_ + ": error: cannot read the data file: " + std::strerror(errno));
  if (!analysis::try_allocate_arrays(p, c, run.arrays)) {
    ::close(fd);
    throw InputError(data_file_ + ": error: not enough memory for the arrays of this run: " +
                     program_error(textio::error_buffer_allocation));
  }
  DataReading reading;
  try {
    data_reading(reading, fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  results(reading);
}

void Checker::data_reading(DataReading& reading, int fd) {
  const std::size_t first_finding = checked_.findings.size();
  read_findings(reading, fd);
  // In the order of the file, as the program meets them; the findings on
  // the whole file after those on its lines.
  const auto line_order = [](const Finding& a, const Finding& b) {
    const auto key = [](const Finding& f) {
      return f.place.line > 0 ? f.place.line : std::numeric_limits<std::int64_t>::max();
    };
    return key(a) < key(b);
  };
  std::stable_sort(checked_.findings.begin() + static_cast<std::ptrdiff_t>(first_finding),
                   checked_.findings.end(), line_order);
}

void Checker::read_findings(DataReading& reading, int fd) {
  LoadedRun& run = checked_.run;
  LineRecords records(fd, LineRecords::Kind::file, run_tab_size());
  reading = read_data(records, run.parameters, run.counts, run.arrays.coordinates, go_on_);

  for (const ValueFinding& bad : reading.bad_values) {
    add(Severity::error, data_file_, bad.place, textio::error_illegal_numeric_character, bad.at,
        quoted(bad.text) + " at " + coordinate(bad.at, true) +
            " is not a number: " + stops_with(textio::error_illegal_numeric_character));
  }
  if (reading.bad_value_count > static_cast<std::int64_t>(reading.bad_values.size())) {
    add(Severity::note, data_file_, {}, 0, {},
        counted(reading.bad_value_count - static_cast<std::int64_t>(reading.bad_values.size()),
                "more value", "more values") +
            " that are not numbers");
  }
  if (reading.end_code == textio::error_read_past_end) {
    std::string text = "the data end at " + coordinate(reading.end_at, false);
    if (run.parameters.dimension_count > 1 && reading.end_at.dimension > 1) {
      text += ", dimension " + std::to_string(reading.end_at.dimension);
    }
    if (reading.unended_line != 0 && reading.unended_line == reading.end_place.line) {
      text += " (line " + std::to_string(reading.unended_line) +
              " has no line end, and biplot-compare cannot read a line without one)";
    }
    add(Severity::error, data_file_, reading.end_place, reading.end_code, reading.end_at,
        text + ": " + stops_with(reading.end_code));
  } else if (reading.end_code != 0) {
    throw InputError(data_file_ +
                     ": error: cannot read the data file: " + std::strerror(reading.end_code));
  }
  for (const ValueFinding& special : reading.special_values) {
    add(Severity::error, data_file_, special.place, 0, special.at,
        quoted(special.text) + " at " + coordinate(special.at, true) + " is read as " +
            (std::isnan(special.value) ? "not a number" : "an infinity") +
            special_reading(special.text));
    fault("gives NaN or infinite results");
  }
  if (reading.special_value_count > static_cast<std::int64_t>(reading.special_values.size())) {
    add(Severity::note, data_file_, {}, 0, {},
        counted(
            reading.special_value_count - static_cast<std::int64_t>(reading.special_values.size()),
            "more value", "more values") +
            " read as not a number or an infinity");
  }
  if (reading.spanning_points != 0) {
    add(Severity::warning, data_file_, {reading.first_spanning_from, 1}, 0, reading.first_spanning,
        counted(reading.spanning_points, "point takes", "points take") +
            " values from more than one line (the first, " +
            coordinate(reading.first_spanning, false) + ", lines " +
            std::to_string(reading.first_spanning_from) + " to " +
            std::to_string(reading.first_spanning_to) +
            "): where the file holds one point to a line, a value is missing");
  }
  if (reading.surplus_records != 0) {
    add(Severity::warning, data_file_, reading.first_surplus, 0, {},
        "numbers follow the last value of a point on " +
            counted(reading.surplus_records, "line", "lines") + " (the first here, " +
            counted(reading.first_surplus_count, "number", "numbers") +
            "): biplot-compare passes over the rest of a point's last line");
  }
  const bool complete = reading.end_code == 0;
  if (complete && reading.leftover_records != 0) {
    add(Severity::error, data_file_, reading.first_leftover, 0, {},
        counted(reading.leftover_records, "line", "lines") + " of data (" +
            counted(reading.leftover_values, "value", "values") + ")" +
            (reading.leftover_records == 1 ? " follows" : " follow") + " the last point" +
            (reading.last_line != 0 ? ", on line " + std::to_string(reading.last_line) : "") +
            ": biplot-compare never reads " + (reading.leftover_records == 1 ? "it" : "them") +
            ", so the counts do not fit the file");
    fault("leaves data of " + quoted(data_file_) + " unread");
  }
  if (complete && reading.unended_line != 0) {
    add(Severity::error, data_file_, {reading.unended_line, 1}, 0, {},
        "the last line has no line end: biplot-compare never reads it");
    fault("leaves data of " + quoted(data_file_) + " unread");
  }
  if (reading.end_code == textio::error_read_past_end ||
      (complete && (reading.leftover_records != 0 || reading.unended_line != 0))) {
    counts_that_fit(fd);
  }
}

// Where the file holds one point per line: the counts that would fit it.
void Checker::counts_that_fit(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return;
  LineRecords records(fd, LineRecords::Kind::file, run_tab_size());
  const FileShape shape = file_shape(records);
  if (shape.records == 0 || shape.fields_per_record == 0) return;
  const analysis::RunParameters& p = checked_.run.parameters;
  const std::int64_t lines = shape.records;
  const std::int64_t values = shape.fields_per_record;
  std::string text = counted(lines, "line", "lines") + " of " + counted(values, "value", "values");
  std::vector<std::string> fits;
  if (values != p.dimension_count) fits.push_back(counted(values, "dimension", "dimensions"));
  if (p.ordination_count > 0 && lines % p.ordination_count == 0 && p.object_count > 0) {
    const std::int64_t variables = lines / p.ordination_count - p.object_count;
    if (variables > 0 && variables != p.variable_count) {
      fits.push_back("with " + counted(p.ordination_count, "ordination", "ordinations") + " and " +
                     counted(p.object_count, "object", "objects") + ", " +
                     counted(variables, "variable", "variables"));
    }
  }
  const std::int64_t points = std::int64_t{p.object_count} + p.variable_count;
  if (p.object_count > 0 && p.variable_count > 0 && lines % points == 0 &&
      lines / points != p.ordination_count) {
    fits.push_back("with " + counted(p.object_count, "object", "objects") + " and " +
                   counted(p.variable_count, "variable", "variables") + ", " +
                   counted(lines / points, "ordination", "ordinations"));
  }
  if (fits.empty()) {
    text += ": no change of one count makes them fit, one point to a line";
  } else {
    text += ": ";
    for (std::size_t n = 0; n < fits.size(); ++n) {
      if (n != 0) text += "; or ";
      text += fits[n] + " would fit";
    }
  }
  add(Severity::note, data_file_, {}, 0, {}, text);
}

// The pair weights and distances, by the program's own code.
void Checker::results(const DataReading& reading) {
  if (stopped_) return;  // a value that is no number, or the end of the data
  LoadedRun& run = checked_.run;
  const analysis::RunParameters& p = run.parameters;
  const analysis::DerivedCounts& c = run.counts;
  const analysis::Arrays& a = run.arrays;
  if (!analysis::compute_pair_weights(p, c, a) ||
      !analysis::compute_distances(a.pair_weights, a.distances, c.pair_count)) {
    throw InputError(data_file_ + ": error: not enough memory to compute the weights: " +
                     program_error(textio::error_buffer_allocation));
  }
  checked_.computed = true;

  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    // Points without a direction, or whose squared length overflows.
    (void)analysis::measure_points(i, a.coordinates, a.squared_lengths, p, c);
    for (std::int32_t j = 1; j <= c.point_count && p.dimension_count > 0; ++j) {
      bool finite = true;
      for (std::int32_t k = 1; k <= p.dimension_count; ++k) {
        finite = finite && std::isfinite(a.coordinates(i, j, k));
      }
      const float length = a.squared_lengths(j);
      if (!finite || (length != 0.0f && std::isfinite(length))) continue;
      const std::size_t at =
          static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(c.point_count) +
          static_cast<std::size_t>(j - 1);
      const Place place{at < reading.point_lines.size() ? reading.point_lines[at] : 0, 1};
      bool zero = true;
      for (std::int32_t k = 1; k <= p.dimension_count; ++k)
        zero = zero && a.coordinates(i, j, k) == 0;
      std::string what;
      if (length != 0.0f) {
        what = "has a squared length too large for a 32-bit real";
      } else if (zero) {
        what = "is at the origin: it has no direction";
      } else {
        what = "is so short that its squared length is 0: it has no direction";
      }
      add(Severity::error, data_file_, place, 0, {i, j, 0},
          coordinate({i, j, 0}, false) + " " + what + ", so its cosines are NaN");
      fault("gives NaN or infinite results");
    }
    // Which weights: those of one object, of one variable, or others.
    std::int64_t nan_weights = 0;
    std::int32_t object = 0;
    std::int32_t variable = 0;
    bool one_object = true;
    bool one_variable = true;
    for (std::int32_t q = 1; q <= c.pair_count && p.variable_count > 0; ++q) {
      if (std::isfinite(a.pair_weights(i, q))) continue;
      const std::int32_t j = (q - 1) / p.variable_count + 1;
      const std::int32_t m = q - p.variable_count * (j - 1);
      if (nan_weights++ == 0) {
        object = j;
        variable = m;
      }
      one_object = one_object && j == object;
      one_variable = one_variable && m == variable;
    }
    if (nan_weights != 0) {
      std::string which;
      if (nan_weights == c.pair_count) {
        which = "all " + counted(nan_weights, "pair weight", "pair weights") + " are";
      } else if (one_object && nan_weights == p.variable_count) {
        which = "the weights of " + run.names.labelled(Names::Kind::object, object) +
                " with every variable are";
      } else if (one_variable && nan_weights == p.object_count) {
        which = "the weights of every object with " +
                run.names.labelled(Names::Kind::variable, variable) + " are";
      } else {
        which = std::to_string(nan_weights) + " of its " +
                counted(c.pair_count, "pair weight", "pair weights") + " are";
      }
      add(Severity::error, data_file_, {}, 0, {i, 0, 0},
          run.names.labelled(Names::Kind::ordination, i) + ": " + which + " NaN or infinite" +
              (p.ordination_count > 1 ? ", and so is every distance from it to another ordination"
                                      : ", and so is its row of Q.TXT"));
      fault("gives NaN or infinite results");
    }
  }
  // Distances that are not finite for another reason: sums that overflow,
  // or no pairs to divide by.
  const float constant = analysis::normalizing_constant(c.pair_count);
  if (std::isnan(constant) || (p.ordination_count > 0 && constant == 0.0f)) {
    add(Severity::error, data_file_, {}, 0, {},
        "with " + counted(c.pair_count, "pair", "pairs") + " the normalizing constant is " +
            (std::isnan(constant) ? "NaN" : "0") +
            (p.ordination_count > 0 ? ", and every normalized distance NaN" : ""));
    fault("gives NaN or infinite results");
    return;
  }
  std::int64_t overflows = 0;
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    for (std::int32_t l = 1; l <= p.ordination_count; ++l) {
      const float d = a.distances(i, l);
      if (std::isnan(d)) continue;  // from weights that are not finite, reported above
      const float normalized = static_cast<float>(static_cast<double>(d) / constant);
      if (!std::isfinite(d) || !std::isfinite(normalized)) ++overflows;
    }
  }
  if (overflows != 0) {
    add(Severity::error, data_file_, {}, 0, {},
        counted(overflows, "distance is", "distances are") +
            " infinite: the pair weights are too large (see the weighting option)");
    fault("gives NaN or infinite results");
  }
}

// Q.TXT, which the program opens after all reading.
void Checker::pair_weight_file() {
  char field[analysis::data_file_name_length];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, "Q.TXT", 5);
  const DataFileAccess access = examine_data_file(field);
  if (access.outcome == DataFileAccess::Outcome::fails) {
    add(Severity::error, "Q.TXT", {}, access.code, {},
        "biplot-compare cannot write its pair weights here: " + stops_with(access.code));
  } else if (access.outcome == DataFileAccess::Outcome::opens && !stopped_) {
    add(Severity::note, "Q.TXT", {}, 0, {}, "exists here: the run will overwrite it");
  }
}

}  // namespace

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    default:
      return "note";
  }
}

std::string message_of(const Finding& f) {
  return located(f.file, f.place, severity_name(f.severity), f.text);
}

CheckedRun check_run(const std::string& answers_path, const std::optional<std::string>& names_path,
                     bool go_on) {
  CheckedRun checked;
  checked.answers_file = input_label(answers_path);
  if (names_path) checked.run.names = read_names(*names_path);
  Checker checker(checked, go_on, names_path.value_or(std::string()));
  checker.run(answers_path);
  const auto stop =
      std::find_if(checked.findings.begin(), checked.findings.end(),
                   [](const Finding& f) { return f.program_error != 0; });
  if (stop != checked.findings.end()) {
    checked.stop = static_cast<int>(stop - checked.findings.begin());
  }
  return checked;
}

std::string summary_of(const CheckedRun& checked) {
  std::string text = "check: ";
  if (checked.errors == 0) {
    const analysis::RunParameters& p = checked.run.parameters;
    text += checked.data_file + " fits its answers: biplot-compare reads all " +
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
    if (f.place.line > 0) {
      text += " at " + f.file + ":" + std::to_string(f.place.line) + ":" +
              std::to_string(f.place.column);
    }
    return text + " with " + program_error(f.program_error);
  }
  text += "biplot-compare completes, but ";
  for (std::size_t n = 0; n < checked.faults.size(); ++n) {
    if (n != 0) text += n + 1 == checked.faults.size() ? " and " : ", ";
    text += checked.faults[n];
  }
  return text;
}

}  // namespace tools
