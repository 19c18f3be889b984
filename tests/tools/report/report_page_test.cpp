// The report's page in process: its sections and tables for runs that take
// every road, its markup strict, names from the inputs kept text, its ids
// apart, its bytes the same whatever the threads, and the explanations'
// tables held or named by the size of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/in_process.h"
#include "support/page_markup.h"
#include "support/statistics_runs.h"
#include "support/usarrests_example.h"
#include "tools/report/report_page.h"

namespace {

using testsupport::read_markup;
using testsupport::TempDir;

// A folder holding the USArrests example, the NaN run and a damaged copy.
struct Runs {
  // The tests open these files by bare name, so a Runs has to be built before the first page_of
  // and stay alive until the last page is made.
  TempDir dir;
  // The constructor copies the examples first, then adds the files made here: the NaN run from the
  // support strings, and a run cut down to one ordination.
  Runs() {
    for (const char* name : {"usarrests.dat", "answers0.txt", "names.tsv", "damaged.dat", "answers-damaged.txt"}) {
      dir.write_file(name, testsupport::example_file(name));
    }
    dir.write_file("nan.dat", testsupport::nan_data);
    dir.write_file("nan.txt", testsupport::nan_answers);
    // The first ordination of USArrests alone.
    const std::string data = testsupport::example_file("usarrests.dat");
    // After each turn, end stands just past a newline, so 54 turns leave it behind the 54th line.
    // One ordination takes a line for each of its 50 objects and 4 variables, 50 + 4 = 54, and the
    // 50 and 4 written to one.txt have to agree with that cut.
    std::size_t end = 0;
    for (int line = 0; line < 54; ++line) end = data.find('\n', end) + 1;
    dir.write_file("one.dat", data.substr(0, end));
    dir.write_file("one.txt", "one.dat\n2\n1\n50\n4\n0\n");
  }
};

// Only the files and the settings vary between the tests; what report_page returns, the html, the
// warnings and the problem flag, is handed back untouched.
tools::ReportPage page_of(const std::string& answers, const std::string& names,
                          const tools::ReportSettings& settings) {
  tools::RunFiles files;
  files.answers = answers;
  // An empty string means a run without a names file: files.names is then left unset rather than
  // set to an empty path.
  if (!names.empty()) files.names = names;
  return tools::report_page(files, settings);
}

// Few draws keep the tests quick, and the fixed seed makes their figures repeatable. A 0 for
// either count asks for a page without that part. The number of threads stays at its default
// unless a test sets it.
tools::ReportSettings quick(std::int64_t permutations = 19, std::int64_t replicates = 19) {
  tools::ReportSettings settings;
  settings.permutations = permutations;
  settings.replicates = replicates;
  settings.seed = 3;
  settings.generator = "biplot-tools test";
  return settings;
}

// The ids of the page's sections and tables, in order.
std::vector<std::string> ids_ending(const testsupport::PageMarkup& markup, const std::string& end) {
  std::vector<std::string> found;
  for (const std::string& id : markup.ids) {
    // The length is compared first because the subtraction is unsigned: for an id shorter than the
    // ending it would wrap to a huge position, and compare would throw. An id with -title anywhere
    // in it is passed over.
    if (id.size() >= end.size() && id.compare(id.size() - end.size(), end.size(), end) == 0 &&
        id.find("-title") == std::string::npos) {
      found.push_back(id);
    }
  }
  return found;
}

// A plain search of the text, which gives the ids in page order. It sees only sections whose tag
// starts with the id attribute, written exactly so.
std::vector<std::string> section_ids(const std::string& html) {
  std::vector<std::string> found;
  for (std::size_t at = html.find("<section id=\""); at != std::string::npos;
       at = html.find("<section id=\"", at + 1)) {
    // The 13 is the length of the text searched for, up to and including the opening quote. For a
    // run section found at 0, start is 13, the closing quote is at 16, and the three characters
    // between are the id.
    const std::size_t start = at + 13;
    found.push_back(html.substr(start, html.find('"', start) - start));
  }
  return found;
}

// Gives the text from the section's opening tag up to its first closing tag, so that a check can
// tell one section's words from another's. A section that is not there gives an empty string, on
// which a check for some words fails instead of throwing.
std::string section_of(const std::string& html, const std::string& id) {
  const std::size_t start = html.find("<section id=\"" + id + "\">");
  if (start == std::string::npos) return "";
  return html.substr(start, html.find("</section>", start) - start);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ReportPage, EverySectionAndTableOfAWholeComparison) {
  Runs runs;
  // The 19 permutations and 19 replicates of quick() are enough to fill the permute and bootstrap
  // sections, which a count of 0 would reduce to a sentence.
  const tools::ReportPage page = page_of("answers0.txt", "names.tsv", quick());
  EXPECT_FALSE(page.problem);
  // Compared with an empty vector, and not asked whether it is empty, so that a failure prints the
  // warnings themselves.
  EXPECT_EQ(page.warnings, std::vector<std::string>());
  const testsupport::PageMarkup markup = read_markup(page.html);
  EXPECT_EQ(markup.errors, std::vector<std::string>());
  // The vectors are compared whole, so a section that is missing, added or moved fails here.
  EXPECT_EQ(section_ids(page.html),
            (std::vector<std::string>{"run", "check", "distances", "tree", "permute", "relate", "bootstrap",
                                      "closest", "farthest"}));
  // The tree is the one section without an id in this list, since its content is a picture. The
  // closest and the farthest pair have the same four tables, kept apart by the prefix of their
  // ids.
  EXPECT_EQ(ids_ending(markup, "-table"),
            (std::vector<std::string>{
                "run-table", "ordinations-table", "settings-table", "check-table", "distances-table",
                "permute-table", "relate-objects-table", "relate-variables-table", "bootstrap-intervals-table",
                "bootstrap-nearest-table", "bootstrap-clusters-table", "closest-figures-table",
                "closest-pairs-table", "closest-objects-table", "closest-variables-table", "farthest-figures-table",
                "farthest-pairs-table", "farthest-objects-table", "farthest-variables-table"}));
  std::vector<std::string> downloads;
  for (const auto& [name, href] : markup.downloads) downloads.push_back(name);
  // The names are expected in alphabetical order and not in page order: bootstrap.tsv leads,
  // though its section comes after those of check and distances.
  EXPECT_EQ(downloads, (std::vector<std::string>{"bootstrap.tsv", "check.tsv", "distances.tsv",
                                                 "explain-closest.tsv", "explain-farthest.tsv", "permute.tsv",
                                                 "relate.tsv"}));
  // Every section in the contents, nothing that loads or runs.
  for (const std::string& id : section_ids(page.html)) EXPECT_TRUE(has(page.html, "<a href=\"#" + id + "\">")) << id;
  for (const std::string& element : markup.elements) {
    EXPECT_TRUE(element != "script" && element != "img" && element != "link" && element != "iframe") << element;
  }
  // The leading space makes this a search for the attribute itself, on whatever element it may
  // stand.
  EXPECT_FALSE(has(page.html, " src=")) << "a source to load";
  EXPECT_TRUE(has(page.html, "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'"));
  EXPECT_TRUE(has(page.html, "<meta name=\"generator\" content=\"biplot-tools test\">"));
  // The pictures keep their ids apart, the tree carries the support.
  for (const char* id : {"tree-cell-1-1", "tree-support", "tree-nan", "closest-cells", "farthest-cells",
                         "closest-legend", "farthest-legend"}) {
    // The pictures share one document with the tables, so an id used by two of them would make a
    // link or reference ambiguous. The prefixes closest- and farthest- keep the two explanations
    // apart, and the strict reading above reports an id that appears twice.
    EXPECT_NE(std::find(markup.ids.begin(), markup.ids.end(), id), markup.ids.end()) << id;
  }
  // An XML declaration may stand only at the very start of an XML document, so a picture placed
  // inside the page has to come without one.
  EXPECT_FALSE(has(page.html, "<?xml"));
  // The closest pair of USArrests is 1 and 3 (0.6725), the farthest 1 and 4
  // (4.527).
  EXPECT_TRUE(has(section_of(page.html, "closest"), "A: ordination 1 (correlations, scale 1)<br>B: ordination 3"));
  EXPECT_TRUE(has(section_of(page.html, "farthest"), "A: ordination 1 (correlations, scale 1)<br>B: ordination 4"));
  // The command shown for the pair has each argument in a span of its own. Its 1 and 4 have to be
  // the pair the section is about, and --names appears because this run was given a names file.
  EXPECT_TRUE(has(section_of(page.html, "farthest"), "<span>explain</span> <span>answers0.txt</span> <span>1</span> "
                                                     "<span>4</span> <span>--names</span> <span>names.tsv</span> "
                                                     "<span>--tsv</span>"));
  // The same pair seen from the distances table: ordinations 1 and 4 appear under their names from
  // names.tsv, with the 4.527 that makes them the farthest.
  EXPECT_TRUE(has(section_of(page.html, "distances"),
                  "<tr><td>correlations, scale 1</td><td>covariances, scale 1</td><td class=\"num\">4.527 </td>"));
}

// The strict reading finds what it is for: a page whose markup broke.
TEST(ReportPage, TheStrictReadingFindsBrokenMarkup) {
  Runs runs;
  // Without permutations or replicates the page is made faster, and it still holds every piece of
  // markup that is broken below.
  const std::string html = page_of("answers0.txt", "names.tsv", quick(0, 0)).html;
  // The page has to read without errors before it is damaged, or the errors found later would
  // prove nothing about the damage.
  ASSERT_EQ(read_markup(html).errors, std::vector<std::string>());
  // Each call damages a fresh copy, at the first place where the text occurs. If the text is not
  // in the page the expectation fails, and the unchanged copy returned then fails the loop below
  // too.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string broken = html;
    const std::size_t at = broken.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? broken : broken.replace(at, from.size(), to);
  };
  const std::string broken[] = {
      replaced("</td>", ""),                                  // a cell left open
      replaced("<tbody>", "<tbody><p/>"),                    // a self-closed element outside svg
      replaced("id=\"distances-table\"", "id=\"run-table\""),  // an id twice
      replaced("&apos;", "& "),                              // a bare ampersand
      replaced("<h1>", "<h1 class=x>"),                      // an unquoted attribute
      replaced("</nav>", "</main>"),                         // closed out of order
  };
  // Some error has to be reported for each copy; which one it is, and how many follow from it, is
  // left open.
  for (const std::string& page : broken) EXPECT_NE(read_markup(page).errors, std::vector<std::string>());
}

TEST(ReportPage, NamesFromTheInputsStayText) {
  Runs runs;
  const std::string hostile[] = {
      "<script>alert(1)</script>",
      "<img src=\"http://127.0.0.1:9/x.png\" onerror=\"alert(2)\">",
      "javascript:alert(3)",
      "]]><!-- \x1b[2J\xc2\x9b\xef\xb7\x90 \xe9",
  };
  // Four ordinations, an object and a variable are given these names, so each of the three kinds
  // that a names file can hold is tried.
  runs.dir.write_file("hostile.tsv", "kind\tindex\tname\n"
                                     "ordination\t1\t" + hostile[0] + "\nordination\t2\t" + hostile[1] +
                                         "\nordination\t3\t" + hostile[2] + "\nordination\t4\t" + hostile[3] +
                                         "\nobject\t1\t" + hostile[0] + "\nvariable\t1\t" + hostile[1] + "\n");
  const tools::ReportPage page = page_of("answers0.txt", "hostile.tsv", quick());
  const testsupport::PageMarkup markup = read_markup(page.html);
  EXPECT_EQ(markup.errors, std::vector<std::string>());
  // The third name is left out here because it has no character that needs escaping: it may stand
  // in the page as it is, and is looked for below as the plain text of a cell.
  for (const std::string& name : {hostile[0], hostile[1], hostile[3]}) EXPECT_FALSE(has(page.html, name)) << name;
  // These fragments are looked for in their raw form. The quote after onerror= matters, since the
  // escaped name rightly holds onerror= followed by &quot; instead.
  for (const char* raw : {"<script", "<img", "onerror=\"", "<!--", "\x1b", "\xc2\x9b", "\xef\xb7\x90"}) {
    EXPECT_FALSE(has(page.html, raw)) << raw;
  }
  // The checks above would also hold if the names were dropped, so the escaped forms are looked
  // for as well.
  EXPECT_TRUE(has(page.html, "&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_TRUE(has(page.html, "&lt;img src=&quot;http://127.0.0.1:9/x.png&quot; onerror=&quot;alert(2)&quot;&gt;"));
  EXPECT_TRUE(has(page.html, "<td>javascript:alert(3)</td>"));
  EXPECT_TRUE(has(page.html, "]]&gt;&lt;!-- \\x1b[2J\\u009b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd"));
  // The names file, as given, is shown and quoted for the shell; a names
  // file named for mischief stays text too.
  runs.dir.write_file("<b>'names'.tsv", "kind\tindex\tname\n");
  // The file has only its heading line, so it names nothing: what is tested is the file's own name
  // in the command lines.
  const tools::ReportPage named = page_of("answers0.txt", "<b>'names'.tsv", quick(0, 0));
  EXPECT_EQ(read_markup(named.html).errors, std::vector<std::string>());
  // Two quotings lie one over the other. The shell's comes first: the name goes between single
  // quotes and each quote inside it becomes '\'', which gives '<b>'\''names'\''.tsv'. The page's
  // comes second and turns every quote into &apos; and the angle brackets into &lt; and &gt;.
  EXPECT_TRUE(has(named.html, "<span>&apos;&lt;b&gt;&apos;\\&apos;&apos;names&apos;\\&apos;&apos;.tsv&apos;</span>"));
}

TEST(ReportPage, SectionsTheSettingsOrTheRunLeaveOut) {
  Runs runs;
  // One run and its settings, made into a page without a names file, with what the page has to
  // show and must not show.
  struct Case {
    const char* what;
    std::string answers;
    tools::ReportSettings settings;
    // The page's own verdict on the run. A section left out is no problem by itself: the run of
    // one ordination expects false, while the NaN run and the run that stops expect true.
    bool problem;
    std::vector<std::string> sections;
    std::vector<std::string> in_page;
    std::vector<std::string> not_in_page;
  };
  // With both counts at 0 all nine sections are still expected: permute and bootstrap stay in
  // place and say why they are empty.
  const std::vector<std::string> all = {"run",      "check",    "distances", "tree", "permute",
                                        "relate",   "bootstrap", "closest",  "farthest"};
  // When a single pair has a finite distance it is both the closest and the farthest, so one
  // section serves for both and farthest is absent. With one ordination the sections stay and give
  // the reason. A run that stops ends after its check, whose table and download are still there.
  const Case cases[] = {
      {"no permutations, no bootstrap",
       "answers0.txt",
       quick(0, 0),
       false,
       all,
       {"Left out: the page was made with --permutations 0.", "Left out: the page was made with --replicates 0.",
        "Without a bootstrap, the tree&apos;s nodes carry no support.", "id=\"relate-objects-table\"",
        "<span>relate</span> <span>answers0.txt</span> <span>--permutations</span> <span>0</span>"},
       {"id=\"permute-table\"", "p(r)", "id=\"tree-support\"", "bootstrap.tsv", "permute.tsv"}},
      {"one pair with a finite distance",
       "nan.txt",
       quick(),
       true,
       {"run", "check", "distances", "tree", "permute", "relate", "bootstrap", "closest"},
       {"The closest and the farthest pair", "A: ordination 1<br>B: ordination 3",
        "verdict problem", "Kept out of the dendrogram for their NaN distances: ordination 2."},
       {"id=\"farthest\""}},
      {"one ordination",
       "one.txt",
       quick(),
       false,
       {"run", "check", "distances", "tree", "permute", "relate", "bootstrap", "closest"},
       {"Left out: the run has 1 ordination, and a distance is between two.",
        "Left out: the run has 1 ordination: there is no pair to compare.",
        "Left out: the run has no pair of ordinations.", "id=\"tree-cell-1-1\""},
       {"distances.tsv", "id=\"closest-pairs-table\"", "id=\"farthest\""}},
      {"a run that stops",
       "answers-damaged.txt",
       quick(),
       true,
       {"run", "check"},
       {"biplot-compare stops on this run", "id=\"check-table\"", "check.tsv"},
       {"distances.tsv"}},
  };
  for (const Case& c : cases) {
    // The parts looked for are printed on failure, but not the case they belong to, so the trace
    // adds its name.
    SCOPED_TRACE(c.what);
    const tools::ReportPage page = page_of(c.answers, "", c.settings);
    EXPECT_EQ(read_markup(page.html).errors, std::vector<std::string>());
    EXPECT_EQ(page.problem, c.problem);
    EXPECT_EQ(section_ids(page.html), c.sections);
    for (const std::string& part : c.in_page) EXPECT_TRUE(has(page.html, part)) << part;
    for (const std::string& part : c.not_in_page) EXPECT_FALSE(has(page.html, part)) << part;
  }
  // The run that stops says so on standard error too, in check's words.
  const tools::ReportPage stopped = page_of("answers-damaged.txt", "", quick());
  // An assertion and not an expectation, since the next line reads the first warning.
  ASSERT_EQ(stopped.warnings.size(), 1u);
  EXPECT_TRUE(has(stopped.warnings[0], "biplot-compare stops at damaged.dat:")) << stopped.warnings[0];
}

TEST(ReportPage, TheSameBytesWhateverTheThreads) {
  Runs runs;
  // More draws than quick() has by default, so that three threads have work to share.
  tools::ReportSettings one = quick(99, 49);
  one.threads = 1;
  tools::ReportSettings three = one;
  three.threads = 3;
  const std::string page = page_of("answers0.txt", "names.tsv", one).html;
  EXPECT_EQ(page_of("answers0.txt", "names.tsv", three).html, page);
  // Made a second time with the same settings, the page has to be the same again, so nothing such
  // as the time of day may enter it.
  EXPECT_EQ(page_of("answers0.txt", "names.tsv", one).html, page);
  // The seed and the settings are the page's own.
  tools::ReportSettings other = one;
  // Another seed has to change the page. Without this, the equalities above would also hold for a
  // page that ignored its draws.
  other.seed = 4;
  EXPECT_NE(page_of("answers0.txt", "names.tsv", other).html, page);
}

// A run with more pairs than a page holds of its explanations names the
// command that writes them; one with as many holds them.
TEST(ReportPage, ExplanationsOfLargeRunsNameTheCommandForEveryPair) {
  TempDir dir;
  // A pair here is one object with one variable: 100 x 25 = 2500 is the most a page holds, and 100
  // x 26 = 2600 is the first size tried above it.
  for (const int variables : {25, 26}) {
    SCOPED_TRACE(variables);
    const int objects = 100;
    // Ties the test to the limit in the report's code. If that constant changes, the test stops
    // here, and the numbers of variables and the 2600 below have to be chosen anew.
    ASSERT_EQ(objects * 25, tools::report_explained_pairs_max);
    const testsupport::RunSetup run =
        testsupport::plane_run(testsupport::random_plane_points(3, objects + variables, 17), objects);
    // Both rounds use the same folder and the name answers.txt, so each round's files have to be
    // written before its page is made.
    for (const auto& [name, bytes] : run.files) dir.write_file(name, bytes);
    const tools::ReportPage page = page_of("answers.txt", "", quick(0, 0));
    const testsupport::PageMarkup markup = read_markup(page.html);
    EXPECT_EQ(markup.errors, std::vector<std::string>());
    const bool held = variables == 25;
    // The downloads are keyed by file name, so the count is 1 when the page carries the table and
    // 0 when it only names the command.
    EXPECT_EQ(markup.downloads.count("explain-closest.tsv"), held ? 1u : 0u);
    EXPECT_EQ(markup.downloads.count("explain-farthest.tsv"), held ? 1u : 0u);
    // The sentence has to be there exactly when the tables are not, so a page can neither drop
    // them silently nor hold them and say otherwise.
    EXPECT_EQ(has(page.html, "Every pair of the 2600 would make megabytes of this page"), !held);
  }
}

}  // namespace
