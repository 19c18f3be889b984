// The output blocks of README.md and of the manual, doc/manual.md, are what
// the program prints. A block marked "<!-- shown: NAME -->" is compared, line
// by line, with a real run of the case NAME below. Lines starting "$ " are
// the shell commands of the block and are not compared; trailing blanks are
// not compared either (the exact bytes of these runs are checked in
// analysis_run_test.cpp and usarrests_run_test.cpp).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_harness.h"

namespace {

using testsupport::read_whole_file;
using testsupport::run_program;
using testsupport::RunResult;
using testsupport::setup_with;

using Lines = std::vector<std::string>;

std::string source_file(const std::string& relative) {
  return read_whole_file(testsupport::source_dir() + "/" + relative);
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// Lines of a text, line ends and trailing blanks dropped.
Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(trim_right(line));
  return lines;
}

// The documents whose marked blocks are checked.
const char* const documents[] = {"README.md", "doc/manual.md"};

// The marked blocks of a document, added to `blocks`: name -> the lines
// inside the fence. A name is used once in all the documents.
void add_shown_blocks(const std::string& document, std::map<std::string, Lines>& blocks) {
  const std::string marker = "<!-- shown: ";
  const Lines lines = lines_of(document);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(marker, 0) != 0) continue;
    const std::string name = lines[i].substr(marker.size(), lines[i].find(" -->") - marker.size());
    std::size_t at = i + 1;
    while (at < lines.size() && lines[at].empty()) ++at;
    EXPECT_TRUE(at < lines.size() && lines[at].rfind("```", 0) == 0) << "no code block after " << name;
    Lines block;
    for (++at; at < lines.size() && lines[at].rfind("```", 0) != 0; ++at) block.push_back(lines[at]);
    EXPECT_EQ(blocks.count(name), 0u) << "marker used twice: " << name;
    blocks[name] = block;
  }
}

Lines without_commands(const Lines& block) {
  Lines out;
  for (const std::string& line : block) {
    if (line.rfind("$ ", 0) != 0) out.push_back(line);
  }
  return out;
}

// Standard output, then standard error, as a terminal shows them.
Lines console(const RunResult& r) {
  Lines out = lines_of(r.out);
  for (const std::string& line : lines_of(r.err)) out.push_back(line);
  return out;
}

// The same, with each answer echoed after the prompt that asks for it, as
// at a terminal where the operator types the answers.
Lines terminal(const RunResult& r, const Lines& answers) {
  Lines out;
  std::size_t next = 0;
  for (const std::string& line : lines_of(r.out)) {
    out.push_back(line);
    if (line.rfind("  ENTER ", 0) == 0 && next < answers.size()) out.push_back(answers[next++]);
  }
  for (const std::string& line : lines_of(r.err)) out.push_back(line);
  return out;
}

struct ShownCase {
  const char* name;
  // Checks the block's lines (shell commands removed) against real runs.
  std::function<void(const Lines& block)> check;
};

const std::string biplots_answers = "biplots.dat\n2\n2\n2\n2\n0\n";

std::vector<ShownCase> cases() {
  const std::string biplots = source_file("examples/biplots.dat");
  const std::string usarrests = source_file("examples/usarrests/usarrests.dat");
  const std::string answers0 = source_file("examples/usarrests/answers0.txt");
  const std::string answers1 = source_file("examples/usarrests/answers1.txt");
  return {
      {"biplots-terminal",
       [=](const Lines& block) {
         const RunResult r = run_program(setup_with({{"biplots.dat", biplots}}, biplots_answers));
         EXPECT_EQ(r.exit_status, 0);
         EXPECT_EQ(block, terminal(r, lines_of(biplots_answers)));
       }},
      {"biplots-piped",
       [=](const Lines& block) {
         const RunResult r = run_program(setup_with({{"biplots.dat", biplots}}, biplots_answers));
         EXPECT_EQ(r.exit_status, 0);
         EXPECT_EQ(block, console(r));
       }},
      {"biplots-qtxt",
       [=](const Lines& block) {
         const RunResult r = run_program(setup_with({{"biplots.dat", biplots}}, biplots_answers));
         ASSERT_EQ(r.files.count("Q.TXT"), 1u);
         EXPECT_EQ(block, lines_of(r.files.at("Q.TXT")));
       }},
      {"usarrests-option0",
       [=](const Lines& block) {
         const RunResult r = run_program(setup_with({{"usarrests.dat", usarrests}}, answers0));
         EXPECT_EQ(r.exit_status, 0);
         EXPECT_EQ(block, console(r));
       }},
      {"usarrests-option1-end",
       [=](const Lines& block) {
         const RunResult r = run_program(setup_with({{"usarrests.dat", usarrests}}, answers1));
         const Lines all = console(r);
         ASSERT_LE(block.size(), all.size());
         EXPECT_EQ(block, Lines(all.end() - static_cast<std::ptrdiff_t>(block.size()), all.end()));
       }},
      {"annotated-data-file",
       [=](const Lines& block) {
         // Read as the manual's table says: the same as the plain values.
         std::string shown;
         for (const std::string& line : block) shown += line + "\n";
         const std::string answers = "d.dat\n3\n1\n2\n2\n0\n";
         const RunResult annotated = run_program(setup_with({{"d.dat", shown}}, answers));
         const RunResult plain = run_program(
             setup_with({{"d.dat", "0.5 -1.25 2\n0.5 1.5 -3\n1.5 0.25 0.25\n-2 1 0.5\n"}}, answers));
         EXPECT_EQ(annotated.exit_status, 0) << annotated.err;
         ASSERT_EQ(annotated.files.count("Q.TXT"), 1u);
         EXPECT_EQ(annotated.files.at("Q.TXT"), plain.files.at("Q.TXT"));
       }},
      {"error-blank-name",
       [=](const Lines& block) {
         const RunResult r = run_program(setup_with({}, "\n"));
         EXPECT_EQ(r.exit_status, 255);
         EXPECT_EQ(block, console(r));
       }},
      {"error-missing-file",
       [=](const Lines& block) {
         const RunResult r = run_program(setup_with({}, "MISSING.DAT\n2\n2\n2\n2\n0\n"));
         EXPECT_EQ(r.exit_status, 255);
         EXPECT_EQ(block, console(r));
       }},
  };
}

TEST(ManualExamples, EveryShownBlockIsWhatTheProgramPrints) {
  std::map<std::string, Lines> blocks;
  for (const char* document : documents) add_shown_blocks(source_file(document), blocks);
  const std::vector<ShownCase> all = cases();
  for (const ShownCase& c : all) {
    SCOPED_TRACE(c.name);
    const auto block = blocks.find(c.name);
    ASSERT_NE(block, blocks.end()) << "neither README.md nor doc/manual.md has a block marked " << c.name;
    ASSERT_FALSE(block->second.empty());
    c.check(without_commands(block->second));
  }
  for (const auto& [name, lines] : blocks) {
    bool known = false;
    for (const ShownCase& c : all) known = known || name == c.name;
    EXPECT_TRUE(known) << "a block is marked with no run to compare it with: " << name;
  }
}

TEST(ManualExamples, TheManualPageExampleIsWhatTheProgramPrints) {
  const std::string page = source_file("man/biplot-compare.1");
  ASSERT_FALSE(page.empty());
  const RunResult r = run_program(setup_with({{"biplots.dat", source_file("examples/biplots.dat")}}, biplots_answers));
  ASSERT_EQ(r.exit_status, 0);
  // The report (the records after the nine prompts) and Q.TXT, each line as
  // roff writes it: a minus sign is \-.
  const Lines console_lines = lines_of(r.out);
  ASSERT_GT(console_lines.size(), 9u);
  Lines shown(console_lines.begin() + 9, console_lines.end());
  for (const std::string& line : lines_of(r.files.at("Q.TXT"))) shown.push_back(line);
  for (const std::string& line : shown) {
    if (line.empty()) continue;
    std::string roff;
    for (const char c : line) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find("\n" + roff + "\n"), std::string::npos) << "the manual page lacks the line: " << line;
  }
}

}  // namespace
