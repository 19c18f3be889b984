/*
 * Builds the whole report in memory as one HTML string. report_page checks and loads the run once;
 * the section functions then compute their parts from that loaded run, and each returns an anchor,
 * a heading and a body. The bootstrap and relate sections also add their warnings and a problem
 * flag to the shared ReportPage. The bootstrap is computed before the tree, which shows its
 * support, though it stands after it on the page. A run that has no distances, or that check could
 * not compute, gets the first two sections alone. page_html comes last, since its navigation needs
 * all the sections.
 */
#include "tools/report/report_page.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>

#include "analysis/distance_report.h"
#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_table.h"
#include "tools/check/check_report.h"
#include "tools/check/check_run.h"
#include "tools/check/findings.h"
#include "tools/explain/contributions.h"
#include "tools/explain/difference_heatmap.h"
#include "tools/explain/explain_report.h"
#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/permute/permute_table.h"
#include "tools/plot/distance_arrangement.h"
#include "tools/plot/distance_heatmap.h"
#include "tools/plot/distance_table.h"
#include "tools/run/diagnostics.h"
#include "tools/report/html_parts.h"
#include "tools/report/html_text.h"
#include "tools/report/page_style.h"
#include "tools/shard/memory_at_hand.h"
#include "tools/shard/observed_distances.h"
#include "tools/text/shown_text.h"
#if defined(BIPLOT_HAVE_EIGEN)
#include "tools/relate/relate_permutations.h"
#include "tools/relate/relate_table.h"
#endif

namespace tools {

namespace {

// page_html escapes the title but puts the body and the id in as they stand, so whoever fills the
// body must already have escaped its texts. The id must be unique on the page, since the
// navigation links lead to it.
struct Section {
  std::string id;     // its anchor, [a-z]
  std::string title;  // its heading, as text
  std::string body;   // HTML
};

// Escapes the whole text, so markup cannot be passed through here; lines that need a tag or
// command_html inside a paragraph are put together by hand. css_class is not escaped and must be a
// literal of this code; null leaves the attribute out.
std::string paragraph(const std::string& text, const char* css_class = nullptr) {
  std::string html = css_class ? std::string("<p class=\"") + css_class + "\">" : std::string("<p>");
  return html + html_text(text) + "</p>\n";
}

// The reason stands in the section's body, so a section without results keeps its heading and its
// link in the navigation.
std::string left_out(const std::string& why) { return paragraph(why, "left-out"); }

std::string count_words(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

using Words = std::vector<std::string>;

// Takes the first list by value, so that a caller can move one in and nested calls can pass on
// their temporaries.
Words joined(Words words, const Words& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// The commands whose tables the page holds, word by word as a shell reads
// them back, with the run's files and the page's settings.
class Commands {
 public:
  // Keeps references only, so files and settings must outlive the object. report_page makes it
  // from its own parameters and uses it within that call.
  Commands(const RunFiles& files, const ReportSettings& settings) : files_(files), settings_(settings) {}

  // "biplot-tools VERB ANSWERS [AFTER...] [--names FILE]".
  [[nodiscard]] Words verb(const std::string& name, const Words& after_answers = {}) const {
    Words words;
    // A shell takes NAME=value words before a command as its environment, so this word must come
    // before "biplot-tools". It is written only where the tab size is not the default.
    if (files_.tab_size != textio::default_tab_size) words.push_back("TABSIZE=" + std::to_string(files_.tab_size));
    // File names come from the user, so they are quoted where needed: my run.txt becomes 'my
    // run.txt' and is read back as one word.
    words.insert(words.end(), {"biplot-tools", name, shell_word(files_.answers)});
    words = joined(std::move(words), after_answers);
    if (files_.names) words.insert(words.end(), {"--names", shell_word(*files_.names)});
    return words;
  }
  // "COUNT N --seed S".
  [[nodiscard]] Words seeded(const char* count, std::int64_t n) const {
    return {count, std::to_string(n), "--seed", std::to_string(settings_.seed)};
  }
  [[nodiscard]] Words linkage() const { return {"--linkage", linkage_name(settings_.linkage)}; }
  // Names the same six settings as the table "Settings of this page": permutations, replicates,
  // seed, linkage, top and digits. A setting that changes the page belongs in both, or the command
  // would not make the same page again. FILE.html is for the reader to replace.
  [[nodiscard]] Words report() const {
    return joined(joined(joined(verb("report"), seeded("--permutations", settings_.permutations)),
                         {"--replicates", std::to_string(settings_.replicates)}),
                  joined(linkage(), {"--top", std::to_string(settings_.top), "--digits",
                                     std::to_string(settings_.digits), "-o", "FILE.html"}));
  }

 private:
  const RunFiles& files_;
  const ReportSettings& settings_;
};

// settings.progress makes a reporter for a given noun and may be empty; then a default
// ProgressReport is returned and the empty callable is not called.
ProgressReport progress_of(const ReportSettings& settings, const std::string& noun) {
  return settings.progress ? settings.progress(noun) : ProgressReport();
}

// --- The run and its check ------------------------------------------------

Section run_section(const CheckedRun& checked, const RunFiles& files, const ReportSettings& settings,
                    const Commands& commands) {
  const LoadedRun& run = checked.run;
  const analysis::RunParameters& p = run.parameters;
  Section section{"run", "The run", ""};
  PeopleTable facts;
  facts.aligns = {Align::left, Align::left};
  facts.rows = {{"answers file", input_label(files.answers)},
                {"data file", checked.data_file.empty() ? data_file(run) : checked.data_file},
                {"names file", files.names ? *files.names : std::string("none: everything by its number")},
                {"dimensions", std::to_string(p.dimension_count)},
                {"ordinations", std::to_string(p.ordination_count)},
                {"objects", std::to_string(p.object_count)},
                {"variables", std::to_string(p.variable_count)},
                {"object-variable pairs", std::to_string(run.counts.pair_count)},
                {"weighting option", std::to_string(p.weighting_option)}};
  section.body += people_table_html(facts, "run-table");

  if (p.ordination_count > 0 && run.names.highest(Names::Kind::ordination) > 0) {
    PeopleTable named;
    named.header = {"ordination", "name"};
    named.aligns = {Align::right, Align::left};
    // An ordination without a name still gets its row, with an empty cell, so the numbers run from
    // 1 to ordination_count without a gap.
    for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
      const std::string* name = run.names.find(Names::Kind::ordination, i);
      named.rows.push_back({std::to_string(i), name ? *name : std::string()});
    }
    section.body += people_table_html(named, "ordinations-table");
  }

  PeopleTable chosen;
  chosen.title = "Settings of this page";
  chosen.aligns = {Align::left, Align::left};
  chosen.rows = {
      {"permutations", settings.permutations > 0
                           ? std::to_string(settings.permutations) + " of each pair, for the permutation test and "
                                                                     "relate's p-values"
                           : std::string("none")},
      {"bootstrap replicates",
       settings.replicates > 0 ? std::to_string(settings.replicates) + ", the objects drawn, 95% intervals"
                               : std::string("none")},
      {"seed", std::to_string(settings.seed)},
      {"linkage of the tree", linkage_name(settings.linkage)},
      {"pairs, objects and variables listed", std::to_string(settings.top) + " of each explained pair"},
      {"significant digits", std::to_string(settings.digits)}};
  section.body += people_table_html(chosen, "settings-table");
  // Written by hand and not with paragraph, which would escape the markup that command_html
  // returns.
  section.body += "<p>The same page again: " + command_html(commands.report()) + "</p>\n";
  return section;
}

// "FILE:LINE:COLUMN", "FILE:LINE" or "FILE" where there is no line.
std::string place_of(const Finding& f) {
  std::string place = f.file;
  if (f.place.line > 0) place += ":" + std::to_string(f.place.line);
  if (f.place.line > 0 && f.place.column > 0) place += ":" + std::to_string(f.place.column);
  return place;
}

Section check_section(const CheckedRun& checked, const Commands& commands) {
  Section section{"check", "Check", ""};
  std::string verdict = summary_of(checked);
  // The section's heading already says "Check", so the prefix, 7 characters long, is dropped.
  // rfind with position 0 matches only at the very start; a verdict without the prefix stays
  // whole.
  if (verdict.rfind("check: ", 0) == 0) verdict.erase(0, 7);
  // The opposite of the condition by which report_page first sets page.problem, so the colour of
  // the verdict and that flag agree. Findings that are not counted as errors are still listed
  // below a sound verdict.
  const bool sound = checked.errors == 0 && checked.unjudged.empty();
  section.body += paragraph(verdict, sound ? "verdict" : "verdict problem");
  if (checked.findings.empty()) {
    section.body += paragraph("Check has no finding: the answers, the data file and Q.TXT are as the program needs "
                              "them.");
  } else {
    PeopleTable findings;
    findings.header = {"severity", "where", "finding"};
    findings.aligns = {Align::left, Align::left, Align::left};
    for (const Finding& f : checked.findings) {
      findings.rows.push_back({severity_name(f.severity), place_of(f), f.text});
    }
    // The style sheet has a rule for this id that keeps the second column, "where", on one line,
    // so the id and the order of the columns belong together.
    section.body += people_table_html(findings, "check-table");
  }
  std::ostringstream tsv;
  write_check_tsv(checked, tsv);
  section.body += tsv_download_html("check.tsv", tsv.str(), joined(commands.verb("check"), {"--tsv"}));
  return section;
}

// --- The distances and their tree -------------------------------------------

Section distances_section(const LoadedRun& run, const ReportSettings& settings, const Commands& commands) {
  Section section{"distances", "Distances", ""};
  if (run.parameters.ordination_count < 2) {
    section.body += left_out("Left out: the run has " +
                             count_words(run.parameters.ordination_count, "ordination", "ordinations") +
                             ", and a distance is between two.");
    return section;
  }
  section.body += paragraph(
      "The Euclidean distance between the pair weights of every two ordinations, raw and normalized, as the "
      "program's report gives them.");
  section.body += people_table_html(distance_people_table(run, settings.digits), "distances-table");
  section.body += tsv_download_html("distances.tsv", distance_table_tsv(run), joined(commands.verb("plot"), {"--tsv"}));
  return section;
}

// `support` is what bootstrap_section returned; empty means that there was no bootstrap, and the
// caption then says so. The linkage must be the one the bootstrap used.
Section tree_section(const LoadedRun& run, const ReportSettings& settings, const std::vector<double>& support) {
  Section section{"tree", "Heatmap and tree", ""};
  DistancePicture picture = distance_picture(run, settings.linkage, settings.digits);
  // This check and the next stand before arrange_distances, so no tree is worked out for a picture
  // that is not drawn.
  if (picture.n < 1) {
    section.body += left_out("Left out: the run has no ordination to draw.");
    return section;
  }
  if (picture.n > plot_ordinations_max) {
    section.body += left_out("Left out: the run has " + std::to_string(picture.n) +
                             " ordinations, more than a picture holds (" + std::to_string(plot_ordinations_max) +
                             "); biplot-tools plot --max " + std::to_string(picture.n) + " draws them all.");
    return section;
  }
  picture.support = support;
  // The SVG stands inline, so its ids share one document with those of the other pictures; the
  // prefix keeps them apart from "closest-" and "farthest-".
  picture.id_prefix = "tree-";
  // One arrangement serves both the drawing and the caption, so the ordinations named as kept out
  // are the ones that the picture's tree lacks.
  const DistanceArrangement arrangement = arrange_distances(picture.normalized, picture.n, picture.linkage);
  std::string caption = support.empty() ? "Without a bootstrap, the tree's nodes carry no support."
                                        : "The percentages at the tree's nodes are the support of its "
                                          "clusters in the " +
                                              std::to_string(settings.replicates) + " bootstrap replicates below.";
  if (!arrangement.kept_out.empty()) {
    caption += " Kept out of the dendrogram for their NaN distances: ";
    for (std::size_t k = 0; k < arrangement.kept_out.size(); ++k) {
      caption += (k == 0 ? "" : ", ") + run.names.labelled(Names::Kind::ordination, arrangement.kept_out[k]);
    }
    caption += ".";
  }
  section.body += figure_html(distance_heatmap_svg(picture, arrangement), caption);
  return section;
}

// --- The tests and statistics -----------------------------------------------

// Why the run has no tests and statistics of pairs, or "".
std::string untestable(const LoadedRun& run) {
  // The words continue "Left out: " in the permutation, relate and bootstrap sections, so they
  // begin in lower case and end with a full stop. The number of ordinations is tested first: a run
  // with one ordination and no objects is told that it has no pair.
  const analysis::RunParameters& p = run.parameters;
  if (p.ordination_count < 2) {
    return "the run has " + count_words(p.ordination_count, "ordination", "ordinations") +
           ": there is no pair to compare.";
  }
  if (p.object_count < 1 || p.variable_count < 1) return "the run has no object-variable pairs.";
  return "";
}

Section permute_section(const LoadedRun& run, const RunFiles& files, const ReportSettings& settings,
                        const Commands& commands) {
  Section section{"permute", "Permutation test", ""};
  section.body += paragraph(
      "Is each distance smaller than between biplots of unrelated points? The objects of the second ordination of "
      "each pair are relabelled at random and the distance computed again. Ordinations of one data set nearly "
      "always pass this test: Procrustes and RV and the bootstrap below answer the usual questions.");
  // Asked before the settings are looked at, so a run that cannot be tested says so even with
  // --permutations 0. Past this point there are at least two ordinations, one object and one
  // variable.
  if (const std::string why = untestable(run); !why.empty()) {
    section.body += left_out("Left out: " + why);
    return section;
  }
  if (settings.permutations == 0) {
    section.body += left_out("Left out: the page was made with --permutations 0.");
    return section;
  }
  const analysis::RunParameters& p = run.parameters;
  const WeightRows rows(run.arrays.pair_weights, p.object_count, p.variable_count);
  NullSettings null_settings;
  null_settings.permutations = settings.permutations;
  null_settings.seed = settings.seed;
  null_settings.threads = settings.threads;
  null_settings.progress = progress_of(settings, "permuted distances");
  const std::vector<float> null =
      within_memory(input_label(files.answers),
                    "for " + std::to_string(settings.permutations) + " permutations of every pair of ordinations",
                    [&] { return null_distances(rows, null_settings); });
  // `null` is a flat vector that carries no shape of its own, so the count given here must be the
  // one it was made with.
  const std::vector<PairTest> tests =
      pair_tests(run.arrays.distances, run.counts.pair_count, null, settings.permutations);
  // `what` is not set above, so it is the default of NullSettings. Reading it from the settings
  // used, and not writing it out again, keeps the summary true to what was permuted.
  const TestSummary summary{null_settings.what, settings.permutations, settings.seed};
  section.body += people_table_html(permute_people_table(tests, summary, run.names, settings.digits), "permute-table");
  section.body += tsv_download_html("permute.tsv", permute_tsv(tests, summary, run.names),
                                    joined(joined(commands.verb("permute"),
                                                  commands.seeded("--permutations", settings.permutations)),
                                           {"--tsv"}));
  return section;
}

// On the page each warning begins with "Warning: ". The callers add the same texts to
// page.warnings with a small "warning: " and unescaped, since those are plain text and not HTML.
std::string warnings_html(const std::vector<std::string>& warnings) {
  std::string html;
  for (const std::string& warning : warnings) html += paragraph("Warning: " + warning, "warning");
  return html;
}

Section relate_section(const LoadedRun& run, const ReportSettings& settings, const Commands& commands,
                       ReportPage& page) {
  Section section{"relate", "Procrustes and RV", ""};
  section.body += paragraph(
      "Beside the distance, which sees every object with every variable, the statistics of the field on the "
      "objects alone and on the variables alone: symmetric Procrustes (m12², r) and the RV coefficient, as "
      "vegan's protest() and ade4's RV.rtest compute them.");
  if (const std::string why = untestable(run); !why.empty()) {
    section.body += left_out("Left out: " + why);
    return section;
  }
#if defined(BIPLOT_HAVE_EIGEN)
  const analysis::RunParameters& p = run.parameters;
  RelateNullSettings null_settings;
  null_settings.permutations = settings.permutations;
  null_settings.seed = settings.seed;
  null_settings.threads = settings.threads;
  null_settings.progress.report = progress_of(settings, "relate permutations");
  // Asked before any statistic is computed. A text that is not empty is the reason for the
  // refusal.
  const std::string refused = relate_settings_error(null_settings, p.ordination_count, settings.permutations,
                                                    physical_memory_bytes());
  // A refusal ends the whole page with an exception; it does not become a left-out section as the
  // cases above do.
  if (!refused.empty()) throw InputError(refused);
  const RelateInput input = relate_input(run.arrays.coordinates, p.object_count, p.variable_count);
  // Unlike the permutation test, this section has no early return for 0 permutations: the observed
  // statistics come from the input alone, without the null.
  const std::vector<PairAgreement> observed = observed_agreements(input);
  // Not const, because the list is moved into relate_results below; it must not be read after
  // that.
  std::vector<FaultyConfiguration> faults = faulty_configurations(input);
  const std::vector<double> null = relate_null(input, null_settings);
  const RelateResults results =
      relate_results(run.names, observed_of(run.arrays.distances, run.counts.pair_count), observed,
                     std::move(faults), null, settings.permutations, settings.seed);
  const std::vector<std::string> warnings = relate_warnings(results);
  section.body += warnings_html(warnings);
  for (const std::string& warning : warnings) page.warnings.push_back("warning: " + warning);
  // Joined with "or", so a problem found earlier is never cleared. Here only a NaN in the results
  // raises the flag; warnings alone do not, unlike in the bootstrap.
  page.problem = page.problem || relate_has_nan(results);
  const std::vector<PeopleTable> tables = relate_people_tables(results, settings.digits);
  // The ids go by position, so they rely on relate_people_tables giving the objects' table first
  // and the variables' second. The spare id "relate-table" can serve one more table, since ids on
  // a page must differ.
  const char* const ids[] = {"relate-objects-table", "relate-variables-table"};
  for (std::size_t k = 0; k < tables.size(); ++k) {
    section.body += people_table_html(tables[k], k < 2 ? ids[k] : "relate-table");
  }
  section.body += tsv_download_html("relate.tsv", relate_tsv(results),
                                    joined(joined(commands.verb("relate"),
                                                  commands.seeded("--permutations", settings.permutations)),
                                           {"--tsv"}));
#else
  (void)settings;
  (void)commands;
  (void)page;
  // The section stays in a build without Eigen, so the page has the same sections and anchors in
  // both builds.
  section.body += left_out(
      "Left out: this biplot-tools was built without Eigen, which relate's singular values need (Debian: apt-get "
      "install libeigen3-dev, then build again).");
#endif
  return section;
}

// The bootstrap's section, and the support of the tree's clusters (none
// where there is no bootstrap).
std::pair<Section, std::vector<double>> bootstrap_section(const LoadedRun& run, const ReportSettings& settings,
                                                          const Commands& commands, ReportPage& page) {
  Section section{"bootstrap", "Bootstrap", ""};
  section.body += paragraph(
      "How far would each distance move with other samples of the same objects? Each replicate draws the objects "
      "with replacement, the same draw for every ordination, and computes every distance again with the "
      "program's own code; the tree's support is the share of the replicates whose tree holds each cluster.");
  if (const std::string why = untestable(run); !why.empty()) {
    section.body += left_out("Left out: " + why);
    // The empty list tells tree_section that the clusters have no support, so the tree is still
    // drawn, with a caption that says so.
    return {std::move(section), {}};
  }
  if (settings.replicates == 0) {
    section.body += left_out("Left out: the page was made with --replicates 0.");
    return {std::move(section), {}};
  }
  BootstrapSettings bootstrap;
  bootstrap.replicates = settings.replicates;
  bootstrap.seed = settings.seed;
  bootstrap.threads = settings.threads;
  bootstrap.progress.report = progress_of(settings, "bootstrap replicates");
  // As in relate_section, the settings are judged before the work begins, and a refusal throws and
  // ends the whole page.
  const std::string refused =
      bootstrap_settings_error(bootstrap, run.parameters, bootstrap.replicates, physical_memory_bytes());
  if (!refused.empty()) throw InputError(refused);
  const std::vector<float> distances = bootstrap_distances(run.parameters, run.arrays.coordinates, bootstrap);
  // The linkage passed here must be the one tree_section draws with. With another, the supports
  // would belong to the clusters of a different tree.
  const BootstrapResults results =
      bootstrap_results(run.names, observed_of(run.arrays.distances, run.counts.pair_count), distances,
                        bootstrap.replicates, {bootstrap.what, bootstrap.seed, bootstrap.level, settings.linkage});
  const std::vector<std::string> warnings = bootstrap_warnings(results);
  section.body += warnings_html(warnings);
  for (const std::string& warning : warnings) page.warnings.push_back("warning: " + warning);
  // Any warning of the bootstrap marks the page as a problem, where relate_section asks for a NaN.
  page.problem = page.problem || !warnings.empty();
  const std::vector<PeopleTable> tables = bootstrap_people_tables(results, settings.digits);
  // Given by position, like relate's ids: intervals, nearest, clusters. A change in the order of
  // bootstrap_people_tables would put them on the wrong tables.
  const char* const ids[] = {"bootstrap-intervals-table", "bootstrap-nearest-table", "bootstrap-clusters-table"};
  for (std::size_t k = 0; k < tables.size(); ++k) {
    section.body += people_table_html(tables[k], k < 3 ? ids[k] : "bootstrap-table");
  }
  section.body += tsv_download_html(
      "bootstrap.tsv", bootstrap_tsv(results),
      joined(joined(joined(commands.verb("bootstrap"), commands.seeded("--replicates", settings.replicates)),
                    commands.linkage()),
             {"--tsv"}));
  return {std::move(section), cluster_supports(results)};
}

// --- The closest and the farthest pair --------------------------------------

struct ChosenPairs {
  // Either both are set or neither is, since the first finite distance fills both; a caller needs
  // to test only one.
  std::optional<std::pair<std::int32_t, std::int32_t>> closest, farthest;
};

// The pairs of least and of largest finite distance, the first in pair order
// where several have it.
ChosenPairs chosen_pairs(const LoadedRun& run) {
  ChosenPairs chosen;
  const std::int32_t n = run.arrays.distances.ordinations;
  // The two zeros are never compared with a distance: while the optional is empty, the test before
  // "||" already decides. With (1,2) = 0.8, (1,3) = 0.3 and (2,3) = 0.3, the first pair fills
  // both, (1,3) becomes the closest, and (2,3) does not replace it because the comparison is
  // strict. The farthest stays (1,2).
  float least = 0.0f, most = 0.0f;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t l = i + 1; l <= n; ++l) {
      const float d = run.arrays.distances(i, l);
      // A NaN compares false with everything, so if the first pair had one, no later pair could
      // ever replace it. Infinite distances are passed over too.
      if (!std::isfinite(d)) continue;
      if (!chosen.closest || d < least) {
        chosen.closest = {i, l};
        least = d;
      }
      if (!chosen.farthest || d > most) {
        chosen.farthest = {i, l};
        most = d;
      }
    }
  }
  return chosen;
}

// a and b are numbers from 1, a before b as chosen_pairs gives them. `id` serves four times: as
// the section's anchor, in the tables' ids, as the picture's prefix and in the name of the
// download, so two calls need different ids. `which` completes the sentence "Their normalized
// distance, X, is ...".
Section explained_section(const LoadedRun& run, std::int32_t a, std::int32_t b, const std::string& id,
                          const std::string& title, const std::string& which, const RunFiles& files,
                          const ReportSettings& settings, const Commands& commands) {
  Section section{id, title, ""};
  const analysis::RunParameters& p = run.parameters;
  const std::int32_t n = run.arrays.distances.ordinations;
  // The matrix is one flat vector of n columns with n values each, and a and b count from 1: with
  // n = 4, a = 2 and b = 3 the index is 1 + 4 * 2 = 9. The casts make the product in std::size_t,
  // so it cannot overflow 32 bits.
  const float normalized =
      normalized_distances(run)[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(n) * (b - 1)];
  // Built by hand for the line break between the two names; each name is therefore escaped on its
  // own.
  section.body += "<p>A: " + html_text(run.names.labelled(Names::Kind::ordination, a)) + "<br>B: " +
                  html_text(run.names.labelled(Names::Kind::ordination, b)) + "</p>\n";
  section.body += paragraph("Their normalized distance, " + plain_number(normalized, settings.digits) + ", is " +
                            which + ". The shares are those of the squared distance, the sum of the squared weight "
                                    "differences.");
  // A negative count would become a huge number in the cast to std::size_t below, so it is taken
  // as 0.
  const std::int32_t pairs = std::max(run.counts.pair_count, 0);
  const bool whole_table = pairs <= report_explained_pairs_max;
  // The download needs every pair, the page only the first settings.top, so all are asked for only
  // where the whole table goes into the page.
  Contributions c = contributions(run.arrays.pair_weights, p.object_count, p.variable_count, a, b,
                                  whole_table ? static_cast<std::size_t>(pairs) : settings.top);
  std::string tsv;
  // Must come before the list is cut below, or the download would hold only the pairs that the
  // page lists.
  if (whole_table) {
    std::ostringstream out;
    write_explain_tsv(run, a, b, normalized, c, out);
    tsv = out.str();
  }
  // Only shortens, and only after the table was written: of 600 pairs with a top of 10, the
  // download keeps 600 and the page lists 10.
  if (c.pairs.size() > settings.top) c.pairs.resize(settings.top);
  const std::vector<PeopleTable> tables =
      explain_people_tables(run, a, b, normalized, c, settings.top, shown_text(files.answers), settings.digits);
  // The objects and the variables side by side, where the page is wide
  // enough.
  const char* const kinds[] = {"figures", "pairs", "objects", "variables"};
  // Tables 0 and 1 stand alone. Table 2 opens the side-by-side block, each table from 2 on gets a
  // div of its own, and the last one closes the block. With two tables or fewer the block is
  // neither opened nor closed, so the tags balance for any number of tables.
  for (std::size_t k = 0; k < tables.size(); ++k) {
    if (k == 2) section.body += "<div class=\"side-by-side\">\n";
    if (k >= 2) section.body += "<div>\n";
    section.body += people_table_html(tables[k], id + "-" + (k < 4 ? kinds[k] : "more") + "-table");
    if (k >= 2) section.body += "</div>\n";
    if (k >= 2 && k + 1 == tables.size()) section.body += "</div>\n";
  }
  if (c.ranked()) {
    DifferencePicture picture = difference_picture(run, a, b, c, normalized, settings.digits);
    picture.id_prefix = id + "-";
    std::string caption;
    const std::size_t rows = std::min(c.objects.size(), picture.rows_max);
    const std::size_t columns = std::min(c.variables.size(), picture.columns_max);
    // Where the picture holds everything, the caption stays empty and figure_html leaves it out.
    // If only one side is cut, both are still named: "the 60 of 80 objects and the 12 of 12
    // variables".
    if (rows < c.objects.size() || columns < c.variables.size()) {
      caption = "The picture holds the " + std::to_string(rows) + " of " + std::to_string(c.objects.size()) +
                 " objects and the " + std::to_string(columns) + " of " + std::to_string(c.variables.size()) +
                 " variables of largest share; biplot-tools explain draws more with --max.";
    }
    section.body += figure_html(difference_heatmap_svg(picture), caption);
  }
  // The two numbers come right after the answers file, before --names: explain ANSWERS 2 5 --names
  // FILE --tsv.
  const Words command =
      joined(commands.verb("explain", {std::to_string(a), std::to_string(b)}), {"--tsv"});
  // Either way the reader gets the command that writes the full table; only the embedded bytes
  // depend on the limit, which keeps the page's size in bounds.
  if (whole_table) {
    section.body += tsv_download_html("explain-" + id + ".tsv", tsv, command);
  } else {
    section.body += "<p class=\"download\">Every pair of the " + std::to_string(pairs) +
                    " would make megabytes of this page: " + command_html(command) + " writes them.</p>\n";
  }
  return section;
}

// --- The page -----------------------------------------------------------------

std::string page_html(const std::string& title, const std::string& lead, const std::vector<Section>& sections,
                      const ReportSettings& settings, const Commands& commands) {
  // A content policy in a meta element governs only what follows it, so it must stay ahead of the
  // style element. Title, lead and generator are text and get escaped here; the sections' bodies
  // are HTML already, and escaping them again would show their tags.
  std::string html =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // The page loads nothing and runs nothing, whatever it were made to hold.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
  if (!settings.generator.empty()) {
    html += "<meta name=\"generator\" content=\"" + html_text(settings.generator) + "\">\n";
  }
  // The style sheet goes in unescaped: a style element does not decode character references, so
  // escaped quotes would break its rules.
  html += "<title>" + html_text(title) + "</title>\n<style>" + std::string(page_style()) + "</style>\n</head>\n";
  html += "<body>\n<header>\n<h1>" + html_text(title) + "</h1>\n" + paragraph(lead);
  html += "<nav>\n<ol>\n";
  // The links and the sections below come from the same list, in the same order, so each link has
  // its target.
  for (const Section& s : sections) html += "<li><a href=\"#" + s.id + "\">" + html_text(s.title) + "</a></li>\n";
  html += "</ol>\n</nav>\n</header>\n<main>\n";
  for (const Section& s : sections) {
    html += "<section id=\"" + s.id + "\">\n<h2>" + html_text(s.title) + "</h2>\n" + s.body + "</section>\n";
  }
  html += "</main>\n<footer>\n<p>Made by " +
          html_text(settings.generator.empty() ? std::string("biplot-tools") : settings.generator) +
          " with " + command_html(commands.report()) + "</p>\n</footer>\n</body>\n</html>\n";
  return html;
}

}  // namespace

// Returns the finished page with its warnings and its problem flag. Where a section refuses its
// settings, the InputError passes through and the caller gets no page at all.
ReportPage report_page(const RunFiles& files, const ReportSettings& settings) {
  ReportPage page;
  const Commands commands(files, settings);
  const CheckedRun checked = check_run(files);
  // A reference into `checked`, which must therefore live until the page is done; the run's arrays
  // are not copied.
  const LoadedRun& run = checked.run;
  const analysis::RunParameters& p = run.parameters;
  // Sets the flag from the check; the sections after it can only raise it.
  page.problem = checked.errors != 0 || !checked.unjudged.empty();

  const std::string data = data_file_own_name(run);
  const std::string title = "Comparison of biplots" + (data.empty() ? std::string() : ": " + data);
  std::string lead = count_words(p.ordination_count, "ordination", "ordinations") + " of " +
                     count_words(p.object_count, "object", "objects") + " and " +
                     count_words(p.variable_count, "variable", "variables") +
                     ", compared as biplot-compare compares them, with the program's own code.";

  std::vector<Section> sections;
  sections.push_back(run_section(checked, files, settings, commands));
  sections.push_back(check_section(checked, commands));
  // The sections below read the run's distances and weights, which are not there in these cases,
  // so the page must be finished here.
  if (checked.stop >= 0 || !checked.computed) {
    page.warnings.push_back(summary_of(checked));
    // back() is the check section, pushed just above, so the reason for the early end stands
    // beneath the verdict. A section pushed in between would receive it instead.
    sections.back().body += left_out(
        checked.stop >= 0 ? "biplot-compare stops on this run: it has no distances, so the page ends here."
                          : "Check leaves this data file to biplot-compare: the page, which reads the run as check "
                            "reads it, ends here.");
    page.html = page_html(title, lead, sections, settings, commands);
    return page;
  }
  // Only the first finding that is an error becomes a warning, with the command that shows the
  // rest: three errors give one line. Lesser findings are passed over here and appear only in the
  // check section.
  for (const Finding& f : checked.findings) {
    if (f.severity != Finding::Severity::error) continue;
    page.warnings.push_back(located(f.file, f.place, "warning", f.text) + " (biplot-tools check " +
                            shown_text(files.answers) + " tells more)");
    break;
  }

  sections.push_back(distances_section(run, settings, commands));
  // The bootstrap comes before the tree, whose nodes carry its support.
  auto [bootstrap, support] = bootstrap_section(run, settings, commands, page);
  // Sections are pushed in the order of the page, while the order of the calls decides the order
  // of the warnings: the bootstrap's come before relate's. `support` is an object of its own, so
  // moving the bootstrap's section below does not touch it.
  sections.push_back(tree_section(run, settings, support));
  sections.push_back(permute_section(run, files, settings, commands));
  sections.push_back(relate_section(run, settings, commands, page));
  sections.push_back(std::move(bootstrap));

  const ChosenPairs chosen = chosen_pairs(run);
  // An empty `closest` means that `farthest` is empty too, so the branches below may read both.
  if (!chosen.closest) {
    Section none{"closest", "The closest and the farthest pair", ""};
    none.body += left_out(p.ordination_count < 2 ? "Left out: the run has no pair of ordinations."
                                                 : "Left out: no pair of ordinations has a finite distance.");
    sections.push_back(std::move(none));
  } else if (chosen.closest == chosen.farthest) {
    // One section serves for both where they are the same pair: with two ordinations, with a
    // single finite distance, or where all finite distances are equal and both stay on the first
    // pair. The page then has no "farthest" anchor.
    sections.push_back(explained_section(run, chosen.closest->first, chosen.closest->second, "closest",
                                         "The closest and the farthest pair", "both the least and the largest",
                                         files, settings, commands));
  } else {
    sections.push_back(explained_section(run, chosen.closest->first, chosen.closest->second, "closest",
                                         "The closest pair", "the least of the run", files, settings, commands));
    sections.push_back(explained_section(run, chosen.farthest->first, chosen.farthest->second, "farthest",
                                         "The farthest pair", "the largest of the run", files, settings,
                                         commands));
  }
  // Comes last, since the navigation at the top lists every section.
  page.html = page_html(title, lead, sections, settings, commands);
  return page;
}

}  // namespace tools
