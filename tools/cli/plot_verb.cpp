// plot: the whole comparison of a run at a glance, as a picture.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "tools/cli/shown_options.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/plot/dendrogram_linkage.h"
#include "tools/plot/distance_arrangement.h"
#include "tools/plot/distance_heatmap.h"
#include "tools/plot/distance_table.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"

namespace tools {

namespace {

struct PlotOptions {
  std::string answers;
  std::string names;
  std::string output;  // empty: standard output, unless --tsv is given
  std::string linkage = "average";
  int digits = 0;
  int width = 0;
  std::int64_t max = plot_ordinations_max;
  bool tsv = false;
};

int run_plot(const PlotOptions& options) {
  // The picture, where one is drawn: to the file named, or to standard
  // output when no table goes there.
  const std::string picture_file = !options.output.empty() ? options.output
                                   : options.tsv           ? std::string()
                                                           : std::string("-");
  if (options.tsv && picture_file == "-") {
    throw InputError("--tsv and -o - would both write to standard output");
  }
  PictureOptions picture_options;
  picture_options.png_width = options.width;
  if (!picture_file.empty()) check_picture_target(picture_file, picture_options);

  const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
  const DistancePicture picture =
      distance_picture(run, *parse_linkage(options.linkage), options.digits);
  if (picture.n < 1) {
    throw input_error(input_label(options.answers), "the run has no ordination to draw");
  }
  if (options.tsv) {
    std::cout << distance_table_tsv(run);
    std::cout.flush();
  }
  if (picture_file.empty()) return 0;
  if (picture.n > options.max) {
    throw input_error(input_label(options.answers),
                      "the run has " + std::to_string(picture.n) +
                          " ordinations, more than a picture holds (" +
                          std::to_string(options.max) + "): --max " + std::to_string(picture.n) +
                          " draws them all, --tsv gives their distances as a table");
  }
  const DistanceArrangement arrangement =
      arrange_distances(picture.normalized, picture.n, picture.linkage);
  if (!arrangement.kept_out.empty()) {
    std::cerr << "biplot-tools plot: note: kept out of the dendrogram for their NaN distances: ";
    for (std::size_t k = 0; k < arrangement.kept_out.size(); ++k) {
      std::cerr << (k == 0 ? "" : ", ")
                << run.names.labelled(Names::Kind::ordination, arrangement.kept_out[k]);
    }
    std::cerr << '\n';
  }
  write_picture_file(picture_file, distance_heatmap_svg(picture, arrangement), picture_options);
  return 0;
}

}  // namespace

void add_plot_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "plot", "Draw the normalized distances of a run as a heatmap beside their dendrogram.");
  verb->footer(
      "Rows and columns follow the leaf order of the dendrogram; ordinations with NaN "
      "distances are drawn hatched, last, and kept out of the dendrogram. The picture's format "
      "is that of the file's extension: .svg, .png or .pdf. Exit status: 0 when the picture "
      "(or the table) is written; 2 for a usage error, when the answers, the data or the names "
      "cannot be read (or the run would stop), when the run has no ordination or more than "
      "--max, or when the picture cannot be written.");
  auto options = std::make_shared<PlotOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  verb->add_option("-o,--output", options->output,
                   "the picture's file, .svg, .png or .pdf; - for standard output (the default, "
                   "as SVG, unless --tsv is given)")
      ->option_text("FILE");
  verb->add_option("--linkage", options->linkage,
                   "how clusters are joined in the dendrogram (default " + options->linkage + ")")
      ->default_val(options->linkage)
      ->check(CLI::IsMember({"average", "complete", "single"}))
      ->option_text("average|complete|single");
  add_digits_option(*verb, options->digits);
  add_width_option(*verb, options->width);
  add_max_option(*verb, options->max, "ordinations", std::to_string(plot_ordinations_max));
  verb->add_flag("--tsv", options->tsv,
                 "the distances of every pair of ordinations as a tab-separated table on standard "
                 "output, every value as the shortest decimal that reads back as the same bits; "
                 "a picture only where -o names its file");
  verb->callback([&run, options] {
    run = [options] { return run_guarded("plot", [&] { return run_plot(*options); }); };
  });
}

}  // namespace tools
