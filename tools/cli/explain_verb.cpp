// explain: why two ordinations of a run differ, pair by pair, object by
// object and variable by variable.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/cli/shown_options.h"
#include "tools/cli/standard_streams.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/explain/contributions.h"
#include "tools/explain/difference_heatmap.h"
#include "tools/explain/explain_report.h"
#include "tools/run/loaded_run.h"
#include "tools/text/shown_text.h"

namespace tools {

namespace {

// Explains why two ordinations of one run differ, as a report, a tab-separated table or a heatmap.
// Parsing fills ExplainOptions and stores a closure; run_explain then loads the run, resolves the
// two ordinations and computes one Contributions value that the report, the table and the picture
// all read. The report or table goes out before the picture is drawn, unless the picture itself
// takes standard output.
struct ExplainOptions {
  std::string answers;
  std::string first;
  std::string second;
  std::string names;
  std::string output;
  std::size_t top = 10;
  int digits = default_digits;
  int width = 0;
  std::int64_t max = 0;  // 0: heatmap_rows_max objects and heatmap_columns_max variables
  bool tsv = false;
};

// "the 80 of 100 objects and all 4 variables".
std::string drawn_words(std::size_t drawn, std::size_t all, const char* kind) {
  return (drawn == all ? "all " : "the " + std::to_string(drawn) + " of ") + std::to_string(all) +
         " " + kind;
}

int run_explain(const ExplainOptions& options) {
  PictureOptions picture_options;
  picture_options.png_width = options.width;
  // Tested before the run is loaded, so that a target that cannot serve is refused before any work
  // is done. An empty output means that no picture was asked for.
  if (!options.output.empty()) check_picture_target(options.output, picture_options);
  const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
  const std::int32_t a = find_ordination(options.first, run);
  const std::int32_t b = find_ordination(options.second, run);
  // The table lists every pair, so --tsv ranks them all and leaves --top aside. The clamp to 0
  // comes before the cast because a negative pair_count would otherwise wrap to a huge unsigned
  // value.
  const std::size_t ranked =
      options.tsv ? static_cast<std::size_t>(std::max(run.counts.pair_count, 0)) : options.top;
  const Contributions c = contributions(run.arrays.pair_weights, run.parameters.object_count,
                                        run.parameters.variable_count, a, b, ranked);
  const std::int32_t n = run.arrays.distances.ordinations;
  // a and b count from 1 and the n by n matrix is stored flat, with a moving fastest. With n = 4,
  // a = 2 and b = 3 the index is 1 + 4 * 2 = 9. The widening to size_t keeps the product from
  // overflowing 32 bits.
  const float normalized = normalized_distances(
      run)[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(n) * (b - 1)];
  // This case is tested first, so -o - silences the table as well as the text: mixing either with
  // the SVG would spoil the picture.
  if (options.output == "-") {
    // Standard output carries the picture alone.
  } else if (options.tsv) {
    write_explain_tsv(run, a, b, normalized, c, std::cout);
  } else {
    std::cout << explain_text(run, a, b, normalized, c, options.top, shown_text(options.answers),
                              options.digits);
  }
  std::cout.flush();
  if (!options.output.empty()) {
    // Without ranked contributions there is nothing to draw, so the reason is told and no file is
    // written. For a distance of 0 this is no failure, and the status stays 0.
    if (!c.ranked()) {
      tell("explain", c.nan_pairs != 0 ? "no picture: the distance is NaN"
                                       : "no picture: the distance is 0");
    } else {
      DifferencePicture picture = difference_picture(run, a, b, c, normalized, options.digits);
      // One --max value replaces both limits; 0 keeps those the picture came with.
      if (options.max > 0) {
        picture.rows_max = picture.columns_max = static_cast<std::size_t>(options.max);
      }
      const std::size_t rows = std::min(c.objects.size(), picture.rows_max);
      const std::size_t columns = std::min(c.variables.size(), picture.columns_max);
      // The note appears as soon as one axis is cut. With 100 objects, 4 variables and limits of
      // 80 rows and 40 columns, rows is 80 and columns is 4, so only the objects are cut.
      if (rows < c.objects.size() || columns < c.variables.size()) {
        // The larger of the two counts, because --max sets both limits at once: for 100 objects
        // and 4 variables, --max 100 is enough to draw everything.
        const std::size_t all = std::max(c.objects.size(), c.variables.size());
        tell("explain", "note: the picture holds " + drawn_words(rows, c.objects.size(), "objects") +
                            " and " + drawn_words(columns, c.variables.size(), "variables") +
                            ", those of largest share: --max " + std::to_string(all) +
                            " draws them all, --tsv gives every pair as a table");
      }
      write_picture_file(options.output, difference_heatmap_svg(picture), picture_options);
    }
  }
  // A NaN distance gives 1 even though the report has been written, so a script can tell it from
  // an explained distance.
  return c.nan_pairs != 0 ? 1 : 0;
}

}  // namespace

void add_explain_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "explain", "Tell which objects and variables make two ordinations of a run differ.");
  verb->footer(
      "A and B are ordination numbers, from 1, or names from the names file. The shares are "
      "those of the squared distance, the sum of the squared weight differences. Exit status: "
      "0 when the distance is explained; 1 when it is NaN; 2 for a usage error, when the "
      "answers, the data or the names cannot be read (or the run would stop), when A or B is "
      "not in the run, or when the picture cannot be written. The picture's format is that of "
      "its file's extension: .svg, .png or .pdf.");
  // Held by shared_ptr because the closure stored in run outlives this function and reads what
  // parsing wrote here.
  auto options = std::make_shared<ExplainOptions>();
  add_answers_option(*verb, options->answers);
  verb->add_option("A", options->first, "the first ordination: its number or its name")
      ->required()
      ->option_text("N|NAME");
  verb->add_option("B", options->second, "the second ordination: its number or its name")
      ->required()
      ->option_text("N|NAME");
  add_names_option(*verb, options->names);
  constexpr std::size_t top_max = 2147483647;  // no run has more pairs
  verb->add_option("--top", options->top,
                   "how many pairs, objects and variables to list, " + range_words(1, top_max) +
                       " (default " + std::to_string(options->top) + ")")
      ->default_val(options->top)
      ->check(CLI::Range(std::size_t{1}, top_max))
      ->option_text("N");
  add_digits_option(*verb, options->digits);
  verb->add_flag("--tsv", options->tsv,
                 "the distances and every pair, object and variable as one tab-separated table, "
                 "every value as the shortest decimal that reads back as the same bits");
  add_output_option(*verb, options->output,
                    "also draw the weight differences as a heatmap in this file, .svg, .png or "
                    ".pdf; - for standard output, which then holds the picture alone, as SVG");
  add_width_option(*verb, options->width);
  add_max_option(*verb, options->max, "objects and the most variables",
                 std::to_string(heatmap_rows_max) + " objects and " +
                     std::to_string(heatmap_columns_max) + " variables, those of largest share");
  verb->callback([&run, options] {
    run = [options] { return run_guarded("explain", [&] { return run_explain(*options); }); };
  });
}

}  // namespace tools
