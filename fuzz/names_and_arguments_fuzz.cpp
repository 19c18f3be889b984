// What the command line and the names file give the companion's library,
// in process: a names file of arbitrary bytes, the ordinations asked for by
// number or name, a seed's text and a TABSIZE, on a small run. Whatever
// they hold, the library ends with a result or an InputError (never another
// exception, never the end of the process); every label, message and field
// it makes is shown text (no control character, no byte that is not UTF-8;
// the line feed and the tab only where they end a line or a field); a table
// for scripts keeps one row to a line and its header's fields in every row;
// an ordination is found exactly where its number or its one name says; and
// a seed is taken exactly when it is the digits of a whole number from 0 to
// 2^64 - 1.
//
// The input: byte 0 the counts, byte 1 the length of the names file (times
// 16, plus byte 2), then the names file, then the ordinations asked for, the
// seed and TABSIZE, each ended by a NUL.

#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_support.h"
#include "textio/units.h"
#include "tools/check/check_report.h"
#include "tools/check/check_run.h"
#include "tools/check/load_run.h"
#include "tools/random/seed_text.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"
#include "tools/run/names.h"
#include "tools/run/run_files.h"
#include "tools/run/tsv_field.h"
#include "tools/text/shown_text.h"

namespace {

using tools::Names;

void check_shown(std::string_view text, const char* what) {
  fuzzsupport::check(tools::is_shown_text(text), what);
}

// Every line of `text` ends with a line feed and is shown text; where
// `fields` is not 0, it holds that many fields, each shown text.
void check_lines(const std::string& text, std::size_t fields, const char* what) {
  fuzzsupport::check(text.empty() || text.back() == '\n', what);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line(text.data() + at, end - at);
    if (fields == 0) {
      check_shown(line, what);
    } else {
      std::size_t count = 0;
      for (std::size_t from = 0;; ++count) {
        const std::size_t tab = line.find('\t', from);
        check_shown(line.substr(from, tab == std::string_view::npos ? tab : tab - from), what);
        if (tab == std::string_view::npos) break;
        from = tab + 1;
      }
      fuzzsupport::check(count + 1 == fields, "a table row without its header's fields");
    }
    at = end + 1;
  }
}

// The labels of the names, for the first indices and the highest of each
// kind, and for one past it.
void check_labels(const Names& names, std::int32_t count) {
  for (const Names::Kind kind : {Names::Kind::ordination, Names::Kind::object,
                                 Names::Kind::variable}) {
    std::vector<std::int32_t> indices = {1, 2, 3, count, count + 1};
    const std::int32_t highest = names.highest(kind);
    if (highest > 0) indices.insert(indices.end(), {highest, highest - 1});
    for (const std::int32_t i : indices) {
      if (i < 1) continue;
      check_shown(names.labelled(kind, i), "a label that is not shown text");
      const std::string label = kind == Names::Kind::ordination ? names.ordination(i)
                                : kind == Names::Kind::object     ? names.object(i)
                                                                  : names.variable(i);
      check_shown(label, "a name that is not shown text");
      const std::string* name = names.find(kind, i);
      if (name != nullptr) {
        fuzzsupport::check(label == tools::shown_text(*name), "a label that is not its name");
      }
    }
  }
}

// The ordination `given` names by the rule of find_ordination: its number,
// or the one ordination of that name; 0 where there is none or more.
std::int32_t ordination_meant(const std::string& given, const Names& names, std::int32_t count) {
  const bool digits = !given.empty() && given.size() <= 9 &&
                      given.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    const std::int32_t i = std::stoi(given);
    return i >= 1 && i <= count ? i : 0;
  }
  std::int32_t found = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string* name = names.find(Names::Kind::ordination, i);
    if (name != nullptr && *name == given) {
      if (found != 0) return 0;
      found = i;
    }
  }
  return found;
}

void check_ordination(const std::string& given, const tools::LoadedRun& run) {
  const std::int32_t count = run.parameters.ordination_count;
  const std::int32_t meant = ordination_meant(given, run.names, count);
  try {
    const std::int32_t found = tools::find_ordination(given, run);
    fuzzsupport::check(found == meant, "an ordination found that is not the one meant");
  } catch (const tools::InputError& e) {
    fuzzsupport::check(meant == 0, "an ordination meant and not found");
    check_shown(e.what(), "a message that is not shown text");
  }
}

// The seed by another reading: the digits alone, read by the standard
// library's exact conversion.
std::optional<std::uint64_t> seed_meant(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A run of `ordinations` x (`objects` + `variables`) points in two
// dimensions, its points all different; `bad` puts a value that is no
// number on the first point and a NaN on the last, so that the check names
// them.
std::string data_file(int ordinations, int objects, int variables, bool bad) {
  std::string data;
  const int points = ordinations * (objects + variables);
  for (int p = 0; p < points; ++p) {
    if (bad && p == 0) {
      data += "x 1\n";
    } else if (bad && p == points - 1) {
      data += "NaN 1\n";
    } else {
      data += std::to_string(p % 7 + 1) + " " + std::to_string((p * 5) % 11 - 4) + "\n";
    }
  }
  return data;
}

// The next text up to a NUL (or the end), and the position after it.
std::string next_text(const std::uint8_t* data, std::size_t size, std::size_t& at) {
  std::string text;
  while (at < size && data[at] != 0) text += static_cast<char>(data[at++]);
  if (at < size) ++at;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  testsupport::TempDir& dir = fuzzsupport::work_dir();
  const int ordinations = data[0] % 4 + 1;
  const int objects = (data[0] >> 2) % 3 + 1;
  const int variables = (data[0] >> 4) % 3 + 1;
  std::size_t at = 3;
  const std::size_t names_size = std::min<std::size_t>(size - at, data[1] * 16u + data[2]);
  const std::string names_bytes(reinterpret_cast<const char*>(data + at), names_size);
  at += names_size;
  const std::string first = next_text(data, size, at);
  const std::string second = next_text(data, size, at);
  const std::string seed = next_text(data, size, at);
  const std::string tab_text = next_text(data, size, at);

  for (const std::string* text : {&names_bytes, &first, &seed}) {
    const std::string shown = tools::shown_text(*text);
    check_shown(shown, "shown text that is not shown text");
    fuzzsupport::check(tools::shown_text(shown) == shown, "shown text shown again changes");
    fuzzsupport::check(tools::tsv_field(*text) == shown, "a field that is not shown text");
    fuzzsupport::check(tools::is_shown_text(*text) == (shown == *text),
                       "shown text that changes");
  }
  fuzzsupport::check(tools::seed_from_text(seed) == seed_meant(seed),
                     "a seed taken that is not its digits' number, or refused that is");

  const std::string counts = "\n2\n" + std::to_string(ordinations) + "\n" +
                             std::to_string(objects) + "\n" + std::to_string(variables) + "\n0\n";
  dir.write_file("names.tsv", names_bytes);
  dir.write_file("bad.dat", data_file(ordinations, objects, variables, true));
  dir.write_file("good.dat", data_file(ordinations, objects, variables, false));
  dir.write_file("bad.txt", "bad.dat" + counts);
  dir.write_file("good.txt", "good.dat" + counts);
  const std::int32_t tab_size = textio::tab_size_from(tab_text.c_str());

  // The names file alone.
  bool names_read = false;
  try {
    const Names names = tools::read_names("names.tsv");
    names_read = true;
    check_labels(names, ordinations);
  } catch (const tools::InputError& e) {
    check_shown(e.what(), "a names file's message that is not shown text");
  }

  // check's findings on the run with a value that is no number and a NaN.
  try {
    const tools::CheckedRun checked = tools::check_run({"bad.txt", "names.tsv", tab_size});
    fuzzsupport::check(names_read, "check took a names file that is refused alone");
    fuzzsupport::check(checked.errors != 0, "check passes a value that is no number");
    std::ostringstream text, table;
    tools::write_check_text(checked, text);
    tools::write_check_tsv(checked, table);
    check_lines(text.str(), 0, "check's text");
    check_lines(table.str(), 9, "check's table");
  } catch (const tools::InputError& e) {
    fuzzsupport::check(!names_read, "check refused the run for its good names file");
    check_shown(e.what(), "check's message that is not shown text");
  }

  // The run every other verb loads, and the ordinations asked for.
  try {
    const tools::LoadResult loaded = tools::load_run({"good.txt", "names.tsv", tab_size});
    fuzzsupport::check(names_read, "the loader took a names file that is refused alone");
    check_shown(loaded.warning, "a warning that is not shown text");
    check_labels(loaded.run.names, ordinations);
    check_shown(tools::run_summary(loaded.run), "a run's summary that is not shown text");
    check_ordination(first, loaded.run);
    check_ordination(second, loaded.run);
  } catch (const tools::InputError& e) {
    fuzzsupport::check(!names_read, "the loader refused the run for its good names file");
    check_shown(e.what(), "the loader's message that is not shown text");
  }
  return 0;
}
