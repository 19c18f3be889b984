// plot: the whole comparison of a run at a glance, as an SVG picture.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "tools/cli/standard_streams.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/plot/dendrogram_linkage.h"
#include "tools/plot/distance_arrangement.h"
#include "tools/plot/distance_heatmap.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"

namespace tools {

namespace {

struct PlotOptions {
  std::string answers;
  std::string names;
  std::string output = "-";
  std::string linkage = "average";
};

int run_plot(const PlotOptions& options) {
  const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
  const DistancePicture picture = distance_picture(run, *parse_linkage(options.linkage));
  if (picture.n < 1) {
    throw input_error(input_label(options.answers), "the run has no ordination to draw");
  }
  const DistanceArrangement arrangement =
      arrange_distances(picture.normalized, picture.n, picture.linkage);
  if (!arrangement.kept_out.empty()) {
    std::string note = "note: kept out of the dendrogram for their NaN distances: ";
    for (std::size_t k = 0; k < arrangement.kept_out.size(); ++k) {
      note += (k == 0 ? "" : ", ") +
              run.names.labelled(Names::Kind::ordination, arrangement.kept_out[k]);
    }
    tell("plot", note);
  }
  write_output_file(options.output, distance_heatmap_svg(picture, arrangement));
  return 0;
}

}  // namespace

void add_plot_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "plot", "Draw the normalized distances of a run as a heatmap beside their dendrogram (SVG).");
  verb->footer(
      "Rows and columns follow the leaf order of the dendrogram; ordinations with NaN "
      "distances are drawn hatched, last, and kept out of the dendrogram. Exit status: 0 when "
      "the picture is written; 2 for a usage error, when the answers, the data or the names "
      "cannot be read (or the run would stop), when the run has no ordination, or when the "
      "picture cannot be written.");
  auto options = std::make_shared<PlotOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  add_output_option(*verb, options->output,
                    "the SVG file to write; - for standard output (the default)")
      ->default_val(options->output);
  verb->add_option("--linkage", options->linkage,
                   "how clusters are joined in the dendrogram (default " + options->linkage + ")")
      ->default_val(options->linkage)
      ->check(CLI::IsMember({"average", "complete", "single"}))
      ->option_text("average|complete|single");
  verb->callback([&run, options] {
    run = [options] { return run_guarded("plot", [&] { return run_plot(*options); }); };
  });
}

}  // namespace tools
