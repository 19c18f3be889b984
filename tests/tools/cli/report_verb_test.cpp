// `biplot-tools report` end to end: the page's downloads are the bytes the
// commands it names print, the same page whatever the threads and on a
// second run, standard output, the status of runs check finds wrong, usage
// errors and inputs that cannot be read, and the page of a large run.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/page_markup.h"
#include "support/statistics_runs.h"
#include "support/usarrests_example.h"

namespace {

using testsupport::Example;
using testsupport::read_markup;
using testsupport::RunResult;

// The bytes of a data URL in base64.
std::string data_url_bytes(const std::string& url) {
  // A digit's place in this string is its value: A is 0, a is 26, 0 is 52 and / is 63.
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t comma = url.find(";base64,");
  // A failed EXPECT lets the function go on, as it must return a string; the byte comparison in
  // the caller then fails as well.
  EXPECT_NE(comma, std::string::npos) << url.substr(0, 60);
  std::string bytes;
  // `bits` is never cleared. Old bits move up and fall off the top of the unsigned number, and
  // only the lowest `held` bits, at most 12, are still to be used.
  std::uint32_t bits = 0;
  int held = 0;
  // Starts 8 characters on, past ";base64,", and stops at the padding. The 2 or 4 bits then left
  // over belong to no byte and are dropped.
  for (std::size_t k = comma + 8; k < url.size() && url[k] != '='; ++k) {
    const std::size_t value = digits.find(url[k]);
    EXPECT_NE(value, std::string::npos) << url[k];
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    held += 6;
    // For "TWE=", T and W are 19 and 22, so bits is 19 * 64 + 22 = 1238 with 12 held; shifted
    // right by 4 it gives 77, "M". E adds 6 bits to the 4 left, and the next byte is 97, "a", with
    // 2 bits over.
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>(bits >> held & 0xffu);
    }
  }
  return bytes;
}

// The text of the character references the page writes.
std::string unescaped(std::string text) {
  // The ampersand must come last. "&amp;lt;" stands for the text "&lt;"; with &amp; replaced
  // first, the later pass for &lt; would turn it into "<".
  const std::pair<const char*, const char*> references[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : references) {
    // The search goes on one past the character just put in, so a new "&" is not read again as the
    // start of a reference.
    for (std::size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, at + 1)) {
      text.replace(at, std::string(reference).size(), character);
    }
  }
  return text;
}

// For each download of the page, the words of the command it names after
// its link.
std::map<std::string, std::vector<std::string>> download_commands(const std::string& html) {
  std::map<std::string, std::vector<std::string>> commands;
  for (std::size_t at = html.find("<a download=\""); at != std::string::npos; at = html.find("<a download=\"", at + 1)) {
    // 13 is the length of the searched text up to and including the opening quote; the name runs
    // to the next quote.
    const std::string name = html.substr(at + 13, html.find('"', at + 13) - at - 13);
    // Takes the first command after the link, so the page must put each download's command before
    // the next link.
    const std::size_t code = html.find("<code class=\"command\">", at);
    const std::size_t end = html.find("</code>", code);
    // The entry is made even when no word follows, so a download without a command shows up as an
    // empty list. A name used twice would collect the words of both.
    std::vector<std::string>& words = commands[name];
    // Each word of the command has a span of its own, so words are not split at blanks. When no
    // span is left, `find` gives npos, which is above `end` and ends the loop.
    for (std::size_t span = html.find("<span>", code); span < end; span = html.find("<span>", span + 1)) {
      words.push_back(unescaped(html.substr(span + 6, html.find("</span>", span) - span - 6)));
    }
  }
  return commands;
}

TEST(ReportVerb, EveryDownloadIsWhatTheCommandItNamesPrints) {
  const Example example;
  // The counts and the seed are given here so that the test can see them carried into the named
  // commands: permutations into permute and relate, replicates into bootstrap, the seed into all
  // three.
  const RunResult report = example.tool({"report", "answers0.txt", "--names", "names.tsv", "--permutations", "99",
                                         "--replicates", "49", "--seed", "7", "-o", "page.html"});
  ASSERT_EQ(report.exit_status, 0) << report.err;
  EXPECT_EQ(report.out, "");
  EXPECT_EQ(report.err, "");
  const std::string html = example.dir.read_file("page.html");
  const testsupport::PageMarkup markup = read_markup(html);
  // Compared with an empty list rather than by size, so a failure prints the errors themselves.
  EXPECT_EQ(markup.errors, std::vector<std::string>());
  const std::map<std::string, std::vector<std::string>> commands = download_commands(html);
  // The bootstrap command spells out --linkage average although the report was not given it. The
  // explain commands hold the closest pair, 1 and 3, and the farthest, 1 and 4, as numbers found
  // from the data.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"check.tsv", {"check", "answers0.txt", "--names", "names.tsv", "--tsv"}},
      {"distances.tsv", {"plot", "answers0.txt", "--names", "names.tsv", "--tsv"}},
      {"permute.tsv",
       {"permute", "answers0.txt", "--names", "names.tsv", "--permutations", "99", "--seed", "7", "--tsv"}},
      {"relate.tsv",
       {"relate", "answers0.txt", "--names", "names.tsv", "--permutations", "99", "--seed", "7", "--tsv"}},
      {"bootstrap.tsv",
       {"bootstrap", "answers0.txt", "--names", "names.tsv", "--replicates", "49", "--seed", "7", "--linkage",
        "average", "--tsv"}},
      {"explain-closest.tsv", {"explain", "answers0.txt", "1", "3", "--names", "names.tsv", "--tsv"}},
      {"explain-farthest.tsv", {"explain", "answers0.txt", "1", "4", "--names", "names.tsv", "--tsv"}},
  };
  // Equal sizes, with each expected name present once below, mean that the page offers no other
  // download.
  ASSERT_EQ(commands.size(), expected.size());
  for (const auto& [name, arguments] : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(commands.count(name), 1u);
    std::vector<std::string> words = commands.at(name);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "biplot-tools");
    // The program's name is dropped because `example.tool` takes the arguments alone.
    words.erase(words.begin());
    EXPECT_EQ(words, arguments);
    // Runs in the folder the report ran in, on the same files, so what the page holds can be
    // compared byte for byte.
    const RunResult verb = example.tool(arguments);
    EXPECT_EQ(verb.exit_status, 0) << verb.err;
    ASSERT_EQ(markup.downloads.count(name), 1u);
    EXPECT_EQ(data_url_bytes(markup.downloads.at(name)), verb.out);
  }
}

TEST(ReportVerb, TheSamePageTwiceWhateverTheThreadsAndOnStandardOutput) {
  const Example example;
  // Ends in "-o" on purpose: each use must first append the page's name, and only then other
  // options.
  const std::vector<std::string> arguments = {"report", "answers0.txt", "--names", "names.tsv", "--permutations",
                                              "199", "--replicates", "99", "-o"};
  std::vector<std::string> pages;
  // The second page differs from the first in its threads, the third in nothing, so a failure
  // tells thread order from chance between runs.
  for (const char* threads : {"1", "4", "1"}) {
    std::vector<std::string> run = arguments;
    run.insert(run.end(), {"page.html", "--threads", threads});
    const RunResult result = example.tool(run);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    // Read at once, since the next run writes to the same name.
    pages.push_back(example.dir.read_file("page.html"));
  }
  EXPECT_EQ(pages[1], pages[0]);
  EXPECT_EQ(pages[2], pages[0]);
  std::vector<std::string> to_stdout = arguments;
  to_stdout.push_back("-");
  const RunResult standard = example.tool(to_stdout);
  EXPECT_EQ(standard.exit_status, 0) << standard.err;
  // The page may hold neither its own file name nor the number of threads, or these bytes would
  // differ.
  EXPECT_EQ(standard.out, pages[0]);
  // Upper-case extensions and .htm are pages too.
  for (const char* name : {"PAGE.HTML", "page.htm"}) {
    std::vector<std::string> run = arguments;
    run.push_back(name);
    EXPECT_EQ(example.tool(run).exit_status, 0) << name;
    EXPECT_EQ(example.dir.read_file(name), pages[0]) << name;
  }
}

// A run check finds wrong still has its page, with status 1 and the reason
// on standard error.
TEST(ReportVerb, RunsCheckFindsWrongHaveTheirPageAndStatusOne) {
  Example example;
  example.dir.write_file("damaged.dat", testsupport::example_file("damaged.dat"));
  example.dir.write_file("answers-damaged.txt", testsupport::example_file("answers-damaged.txt"));
  example.dir.write_file("nan.dat", testsupport::nan_data);
  example.dir.write_file("nan.txt", testsupport::nan_answers);
  struct Case {
    const char* answers;
    // Matched at the very start of standard error, while `in_page` may be anywhere in the page.
    const char* in_err;
    const char* in_page;
  };
  // The two runs fail differently: biplot-compare stops on the first, and the page must say so,
  // while the second still has its table of closest pairs.
  const Case cases[] = {
      {"answers-damaged.txt", "biplot-tools report: check: 2 errors, 2 warnings: biplot-compare stops at damaged.dat:",
       "biplot-compare stops on this run"},
      {"nan.txt", "biplot-tools report: nan.dat:", "id=\"closest-pairs-table\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    const RunResult result =
        example.tool({"report", c.answers, "--permutations", "9", "--replicates", "9", "-o", "page.html"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    // `rfind` with position 0 looks at the start alone, which makes it a test for a prefix.
    EXPECT_EQ(result.err.rfind(c.in_err, 0), 0u) << result.err;
    const std::string html = example.dir.read_file("page.html");
    EXPECT_NE(html.find(c.in_page), std::string::npos);
    // The page of a run with errors must still be well-formed.
    EXPECT_EQ(read_markup(html).errors, std::vector<std::string>());
  }
}

TEST(ReportVerb, UsageErrorsAndInputsThatCannotBeReadLeaveThePageAsItWas) {
  Example example;
  struct Case {
    std::vector<std::string> arguments;
    const char* in_err;
  };
  // Names a page that exists already, so a refusal that came after opening the output would show
  // as a changed file.
  const std::vector<std::string> run = {"report", "answers0.txt", "-o", "kept.html"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  // The cases cover page names that are not HTML, with ".html/" as a folder's name, then option
  // values out of range, then files that cannot be read, and last a page in a folder that is not
  // there. 1099511627776 is 2^40 and the highest seed is 2^64 - 1.
  const Case cases[] = {
      {{"report", "answers0.txt"}, "--output is required"},
      {{"report", "answers0.txt", "-o", "page.txt"}, "page.txt: error: the report is an HTML page"},
      {{"report", "answers0.txt", "-o", "page"}, "page: error: the report is an HTML page"},
      {{"report", "answers0.txt", "-o", ".html/"}, "the report is an HTML page"},
      {with({"--permutations", "-1"}), "permutations of each pair"},
      {with({"--replicates", "many"}), "bootstrap replicates are a whole number from 0 to 1099511627776"},
      {with({"--seed", "-1"}), "the seed is a whole number from 0 to 18446744073709551615"},
      {with({"--digits", "0"}), "--digits"},
      {with({"--top", "0"}), "--top"},
      {with({"--linkage", "ward"}), "--linkage"},
      {with({"--threads", "0"}), "--threads"},
      {{"report", "missing.txt", "-o", "kept.html"}, "missing.txt"},
      {with({"--names", "missing.tsv"}), "missing.tsv"},
      {{"report", "answers0.txt", "-o", "no-folder/page.html"}, "no-folder/page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // Written anew for each case, so a page spoiled by one does not fail the next.
    example.dir.write_file("kept.html", "the page that was\n");
    const RunResult result = example.tool(c.arguments);
    // Status 2 means the command was not carried out, unlike the 1 of a run that has its page but
    // was found wrong.
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.in_err), std::string::npos) << result.err;
    EXPECT_EQ(example.dir.read_file("kept.html"), "the page that was\n");
    // The refused names must not be left behind as files either.
    EXPECT_FALSE(example.dir.exists("page.txt") || example.dir.exists("page"));
  }
}

// 20 ordinations of 2000 objects and 500 variables: the tables of 190 pairs
// are there, the explanations' pictures hold the objects and variables of
// largest share, their tables of a million pairs are named, not held.
TEST(ReportVerb, ThePageOfALargeRunStaysOneToMail) {
  // 2500 points are the 2000 objects and the 500 variables of each ordination.
  const testsupport::RunSetup run =
      testsupport::plane_run(testsupport::random_plane_points(20, 2500, 29), 2000);
  const RunResult result =
      testsupport::run_tool(run, {"report", "answers.txt", "--permutations", "2", "--replicates", "2", "-o",
                                  "page.html"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const std::string& html = result.files.at("page.html");
  // 3 << 20 is 3145728 bytes, with the embedded downloads, which base64 makes a third longer,
  // counted in.
  EXPECT_LT(html.size(), std::size_t{3} << 20);
  const testsupport::PageMarkup markup = read_markup(html);
  EXPECT_EQ(markup.errors, std::vector<std::string>());
  // The explanation's table is left out as a download, while the table of distances is small
  // enough to stay.
  EXPECT_EQ(markup.downloads.count("explain-closest.tsv"), 0u);
  EXPECT_EQ(markup.downloads.count("distances.tsv"), 1u);
  std::size_t rows = 0;
  const std::size_t table = html.find("<table id=\"distances-table\"");
  // Counts plain "<tr>" tags from the table's start to its own end tag, so rows of later tables
  // are not counted.
  for (std::size_t at = html.find("<tr>", table); at < html.find("</table>", table); at = html.find("<tr>", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 1u + 190u);  // the header's and the pairs'
  for (const char* id : {"closest", "farthest"}) {
    const std::size_t section = html.find(std::string("<section id=\"") + id + "\">");
    // Cut to one section, so that each of the two must hold both sentences itself.
    const std::string part = html.substr(section, html.find("</section>", section) - section);
    // 2000 objects by 500 variables are the 1000000 pairs of the second sentence.
    EXPECT_NE(part.find("The picture holds the 80 of 2000 objects and the 60 of 500 variables"), std::string::npos);
    EXPECT_NE(part.find("Every pair of the 1000000 would make megabytes of this page"), std::string::npos);
  }
}

}  // namespace
