// plot: the whole comparison of a run at a glance, as a picture.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_table.h"
#include "tools/bootstrap/support_file.h"
#include "tools/cli/shown_options.h"
#include "tools/cli/standard_streams.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/plot/dendrogram_linkage.h"
#include "tools/plot/distance_arrangement.h"
#include "tools/plot/distance_heatmap.h"
#include "tools/plot/distance_table.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"
#include "tools/shard/memory_at_hand.h"
#include "tools/shard/observed_distances.h"
#include "tools/shard/replicate_shard.h"

namespace tools {

namespace {

// Draws the distances of a run as a heatmap with a dendrogram, prints them as a table, or does
// both. run_plot first settles where each output goes, then loads the run, writes the table if
// asked, and stops there when no picture is wanted. Otherwise it arranges the ordinations into a
// tree, adds bootstrap support to the tree's nodes on request, and writes the picture. The
// arrangement is made once and shared by the support and the drawing, so both speak of the same
// tree.
struct PlotOptions {
  std::string answers;
  std::string names;
  std::string output;  // empty: standard output, unless --tsv is given
  std::string linkage = "average";
  std::string support;  // a count of replicates, or bootstrap's table
  int digits = default_digits;
  int width = 0;
  std::int64_t max = plot_ordinations_max;
  bool tsv = false;
};

// The support of every merge of the picture's dendrogram: from `support`
// replicates computed here (objects drawn, seed 1), or read from the
// tab-separated table of biplot-tools bootstrap.
std::vector<double> tree_support(const std::string& support, const LoadedRun& run,
                                 const DistanceArrangement& arrangement, Linkage linkage) {
  // Digits alone mean a count, anything else a file: "200" is a count, while "200.tsv" and "./200"
  // are files. An empty string would pass as digits too, so the caller must not send one.
  if (support.find_first_not_of("0123456789") == std::string::npos) {
    const std::optional<std::int64_t> count = decimal_count(support, shard_count_max);
    // A string of digits that is no valid count is an error and is not tried as a file name; the
    // message tells how to name such a file.
    if (!count) {
      throw InputError("--support: a count of replicates is a whole number from 1 to " +
                       std::to_string(shard_count_max) + " (a file whose name is all digits is ./FILE)");
    }
    // Only the replicates, the threads and the progress line are set. What is drawn, the seed and
    // the level stay at the defaults of BootstrapSettings, which the help of --support describes
    // as objects drawn and seed 1, so the two must agree.
    BootstrapSettings settings;
    settings.replicates = *count;
    settings.threads = threads_to_use(0);
    settings.progress.report = progress_line("plot", "bootstrap replicates");
    // Asked before the replicates are computed, with the machine's memory taken into account. An
    // empty string means that the settings are accepted.
    const std::string refused =
        bootstrap_settings_error(settings, run.parameters, settings.replicates, physical_memory_bytes());
    if (!refused.empty()) throw InputError("--support: " + refused);
    const std::vector<float> distances = bootstrap_distances(run.parameters, run.arrays.coordinates, settings);
    // The linkage is that of the picture: replicates clustered in another way would give support
    // to clusters of a different kind of tree.
    const BootstrapResults results =
        bootstrap_results(run.names, observed_of(run.arrays.distances, run.counts.pair_count), distances,
                          settings.replicates, {settings.what, settings.seed, settings.level, linkage});
    return cluster_supports(results);
  }
  std::ifstream in(support, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // Catches a file that could not be opened. An empty one passes, and read_support_table receives
  // an empty text.
  if (!in) throw input_error(support, std::string("cannot read the support table: ") + std::strerror(errno));
  // The tree being drawn and its linkage go along with the text, since a support value has a
  // meaning only for the clusters of one given dendrogram.
  return read_support_table(text.str(), support, ObservedTree{arrangement.tree, arrangement.clustered, linkage});
}

int run_plot(const PlotOptions& options) {
  // The picture, where one is drawn: to the file named, or to standard
  // output when no table goes there.
  const std::string picture_file = !options.output.empty() ? options.output
                                   : options.tsv           ? std::string()
                                                           : std::string("-");
  // Without -o, --tsv leaves picture_file empty, so "-" beside --tsv can only come from an
  // explicit -o -. The table and the SVG would then be mixed in one stream.
  if (options.tsv && picture_file == "-") {
    throw InputError("--tsv and -o - would both write to standard output");
  }
  PictureOptions picture_options;
  picture_options.png_width = options.width;
  // Done before the run is loaded, so that a target that cannot serve costs no work.
  if (!picture_file.empty()) check_picture_target(picture_file, picture_options);

  const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
  // parse_linkage is dereferenced without a test, which relies on the IsMember check of --linkage.
  // A name added to that list must be known to parse_linkage as well.
  DistancePicture picture = distance_picture(run, *parse_linkage(options.linkage), options.digits);
  if (picture.n < 1) {
    throw input_error(input_label(options.answers), "the run has no ordination to draw");
  }
  // The table goes out before the limit on ordinations is tested, so with --tsv and -o a run too
  // large for a picture still gives its table before the error.
  if (options.tsv) {
    std::cout << distance_table_tsv(run);
    std::cout.flush();
  }
  // With the table alone wanted, the work ends here, and neither --max nor --support has any
  // effect.
  if (picture_file.empty()) return 0;
  // A run over the limit is refused rather than cut down. With 300 ordinations and a limit of 200,
  // the message offers --max 300 or the table.
  if (picture.n > options.max) {
    throw input_error(input_label(options.answers),
                      "the run has " + std::to_string(picture.n) +
                          " ordinations, more than a picture holds (" +
                          std::to_string(options.max) + "): --max " + std::to_string(picture.n) +
                          " draws them all, --tsv gives their distances as a table");
  }
  const DistanceArrangement arrangement =
      arrange_distances(picture.normalized, picture.n, picture.linkage);
  // Only a note: the picture is still drawn and the status stays 0.
  if (!arrangement.kept_out.empty()) {
    std::string note = "note: kept out of the dendrogram for their NaN distances: ";
    for (std::size_t k = 0; k < arrangement.kept_out.size(); ++k) {
      note += (k == 0 ? "" : ", ") +
              run.names.labelled(Names::Kind::ordination, arrangement.kept_out[k]);
    }
    tell("plot", note);
  }
  // Comes after the arrangement, whose tree a support table is read against, and before the
  // drawing, which takes the support from picture.
  if (!options.support.empty()) {
    picture.support = tree_support(options.support, run, arrangement, picture.linkage);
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
      "distances are drawn hatched, last, and kept out of the dendrogram. --support writes at each node "
      "the share of bootstrap replicates whose dendrogram holds that cluster (a whole number is a count "
      "of replicates; name a file of digits as ./FILE). The picture's format is that of the file's "
      "extension: .svg, .png or .pdf. Exit status: 0 when the picture (or the table) is written; 2 for "
      "a usage error, when the answers, the data or the names cannot be read (or the run would stop), "
      "when the run has no ordination or more than --max, or when the picture cannot be written.");
  // The closure in run keeps these options alive after this function returns; their initial values
  // also serve as the defaults quoted in the help.
  auto options = std::make_shared<PlotOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  add_output_option(*verb, options->output,
                    "the picture's file, .svg, .png or .pdf; - for standard output (the default, "
                    "as SVG, unless --tsv is given)");
  verb->add_option("--linkage", options->linkage,
                   "how clusters are joined in the dendrogram (default " + options->linkage + ")")
      ->default_val(options->linkage)
      ->check(CLI::IsMember({"average", "complete", "single"}))
      ->option_text("average|complete|single");
  verb->add_option("--support", options->support,
                   "write the bootstrap support at each node of the dendrogram: N replicates computed here "
                   "(objects drawn, seed 1), or FILE, the table of biplot-tools bootstrap --tsv with the same "
                   "--linkage")
      ->option_text("N|FILE");
  add_digits_option(*verb, options->digits);
  add_width_option(*verb, options->width);
  add_max_option(*verb, options->max, "ordinations", std::to_string(plot_ordinations_max));
  verb->add_flag("--tsv", options->tsv,
                 "the distances of every pair of ordinations as a tab-separated table on standard "
                 "output, every value as the shortest decimal that reads back as the same bits; "
                 "a picture only where -o names its file");
  verb->callback([&run, options] {
    // Parsing only stores the work. run_plot starts when the caller invokes run, after the whole
    // command line has been accepted.
    run = [options] { return run_guarded("plot", [&] { return run_plot(*options); }); };
  });
}

}  // namespace tools
