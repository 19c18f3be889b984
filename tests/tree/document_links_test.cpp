// The links of the tree's documents: every relative link of every Markdown
// file leads to a file of the tree, and a link to a section leads to a
// heading of that file. Links in code (fenced blocks, backquoted text) are
// not links; links with a scheme (https:, mailto:) are left alone.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_harness.h"
#include "tree/source_tree.h"

namespace {

namespace fs = std::filesystem;

bool is_markdown(const std::string& relative) { return fs::path(relative).extension() == ".md"; }

// The lines of a document outside its fenced code blocks, by line number.
std::map<int, std::string> unfenced_lines(const std::string& text) {
  std::map<int, std::string> lines;
  std::istringstream in(text);
  bool fenced = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, 3, "```") == 0) {
      fenced = !fenced;
    } else if (!fenced) {
      lines[number] = line;
    }
  }
  return lines;
}

// The anchor a heading's text gets: lower case, blanks become hyphens, and
// of the other characters only letters, digits, hyphens, underscores and
// those outside ASCII are kept.
std::string anchor_of(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || std::isalnum(byte) || c == '-' || c == '_') {
      anchor += static_cast<char>(std::tolower(byte));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

// The text of a heading line ("## Text", up to six #, and a closing run of #
// after a blank dropped), or nothing when the line is no heading.
std::optional<std::string> heading_text(const std::string& line) {
  const std::size_t level = line.find_first_not_of('#');
  if (level == 0 || level > 6 || level == std::string::npos || line[level] != ' ') return std::nullopt;
  const std::size_t start = line.find_first_not_of(' ', level);
  std::string text = start == std::string::npos ? "" : line.substr(start);
  const auto trim = [&text] {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  };
  trim();
  const std::size_t closing = text.find_last_not_of('#');
  if (closing == std::string::npos) {
    text.clear();
  } else if (closing + 1 < text.size() && text[closing] == ' ') {
    text.erase(closing + 1);
    trim();
  }
  return text;
}

// A line with its backquoted text taken out.
std::string without_code(const std::string& line) {
  std::string prose;
  bool code = false;
  for (const char c : line) {
    if (c == '`') {
      code = !code;
    } else if (!code) {
      prose += c;
    }
  }
  return prose;
}

// Whether a link target starts with a scheme ("https:", "mailto:").
bool has_scheme(const std::string& target) {
  const std::size_t colon = target.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(target[0]))) {
    return false;
  }
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '.' && c != '-') return false;
  }
  return true;
}

// The targets of a line's links and pictures: "[text](TARGET)" and
// "[text](TARGET "title")".
std::vector<std::string> link_targets(const std::string& line) {
  std::vector<std::string> targets;
  for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
    const std::size_t start = at + 2;
    const std::size_t end = line.find_first_of(") \t", start);
    if (end != std::string::npos && end > start) targets.push_back(line.substr(start, end - start));
  }
  return targets;
}

// The anchors of a document's headings; a heading met again gets -1, -2, ...
std::set<std::string> anchors_of(const std::string& text) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  for (const auto& numbered : unfenced_lines(text)) {
    const std::optional<std::string> heading = heading_text(numbered.second);
    if (!heading) continue;
    const std::string anchor = anchor_of(*heading);
    const int times = seen[anchor]++;
    anchors.insert(times == 0 ? anchor : anchor + "-" + std::to_string(times));
  }
  return anchors;
}

// What is wrong with the links of the document `relative` under `top`, one
// line for each broken link: "FILE:LINE: TARGET: what".
std::vector<std::string> broken_links(const fs::path& top, const std::string& relative) {
  std::vector<std::string> broken;
  const std::string text = testsupport::read_whole_file((top / relative).string());
  for (const auto& [number, line] : unfenced_lines(text)) {
    for (const std::string& target : link_targets(without_code(line))) {
      const std::string place = relative + ":" + std::to_string(number) + ": " + target + ": ";
      if (has_scheme(target)) continue;
      const std::size_t hash = target.find('#');
      const std::string path = target.substr(0, hash);
      const fs::path file = path.empty() ? top / relative
                                         : (top / relative).parent_path() / fs::path(path);
      if (!fs::exists(file)) {
        broken.push_back(place + "no such file");
        continue;
      }
      if (hash == std::string::npos) continue;
      const std::string anchor = target.substr(hash + 1);
      if (file.extension() != ".md") {
        broken.push_back(place + "a section of a file that is not Markdown");
      } else if (anchors_of(testsupport::read_whole_file(file.string())).count(anchor) == 0) {
        broken.push_back(place + "no heading with the anchor #" + anchor);
      }
    }
  }
  return broken;
}

TEST(DocumentLinks, AnchorsAreTheHeadingsTextInLowerCaseWithHyphens) {
  struct Case {
    const char* heading;
    const char* anchor;
  };
  const Case cases[] = {
      {"A whole run at the terminal", "a-whole-run-at-the-terminal"},
      {"Q.TXT, the pair-weight file", "qtxt-the-pair-weight-file"},
      {"Is a distance small? The permutation test", "is-a-distance-small-the-permutation-test"},
      {"Line ends, tabs and TABSIZE", "line-ends-tabs-and-tabsize"},
      {"`biplot-tools check` (the verb)", "biplot-tools-check-the-verb"},
      {"snake_case and 2^32", "snake_case-and-232"},
      {"Größe", "größe"},
  };
  for (const Case& c : cases) EXPECT_EQ(anchor_of(c.heading), c.anchor) << c.heading;
  EXPECT_EQ(anchors_of("# Top\n## Limits\n```\n## not a heading\n```\n## Limits\n#hashtag\n"
                       "### Closed ###\n## In C#\n####### seven\n"),
            (std::set<std::string>{"top", "limits", "limits-1", "closed", "in-c"}));
}

TEST(DocumentLinks, BrokenLinksAreFoundAndCodeIsPassedOver) {
  treetest::ScratchTree tree;
  ASSERT_FALSE(tree.top.empty());
  tree.put("doc/other.md", "# Other\n\n## The part\n");
  tree.put("doc/picture.png");
  tree.put("doc/page.md",
           "# Page\n\n## Here\n\n"
           "[good](other.md) [part](other.md#the-part) ![picture](picture.png) [here](#here)\n"
           "[web](https://example.org/x) [titled](other.md \"Other\")\n"
           "[gone](missing.md)\n"
           "[bad part](other.md#no-part) [bad here](#nowhere)\n"
           "[not markdown](picture.png#x)\n"
           "`[in code](missing.md)`\n"
           "```\n[in a block](missing.md)\n```\n"
           "[up](../top.md)\n");
  EXPECT_EQ(broken_links(tree.top, "doc/page.md"),
            (std::vector<std::string>{
                "doc/page.md:7: missing.md: no such file",
                "doc/page.md:8: other.md#no-part: no heading with the anchor #no-part",
                "doc/page.md:8: #nowhere: no heading with the anchor #nowhere",
                "doc/page.md:9: picture.png#x: a section of a file that is not Markdown",
                "doc/page.md:14: ../top.md: no such file",
            }));
}

TEST(DocumentLinks, EveryLinkOfTheTreesDocumentsLeadsSomewhere) {
  const fs::path top = testsupport::source_dir();
  const std::vector<std::string> documents = treetest::files_under(top, is_markdown);
  ASSERT_FALSE(documents.empty());
  for (const std::string& document : documents) {
    for (const std::string& broken : broken_links(top, document)) ADD_FAILURE() << broken;
  }
}

}  // namespace
