// What every part carries of its run: a fingerprint that tells runs with any
// other coordinate, count, data file name or name apart and none of the
// ways their files are written; the ordinations' names back through a part
// file, whatever they hold; a damaged name record refused at its line.

#include "tools/shard/run_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/in_process.h"
#include "tools/check/load_run.h"

namespace {

// The smallest run the tests need, as the text of its files. The six data rows and the numbers in
// `answers` must agree, so a case that changes one has to leave the other readable.
struct Files {
  std::string data = "1 0\n0 2\n3 4\n1 1\n2 1\n1 3\n";
  std::string answers = "d.dat\n2\n2\n2\n1\n0\n";
  std::string names;  // none where empty
};

// Writes the files, loads them as a run and returns its fingerprint. The directory is the
// function's own, so calls share no files, and it must outlive load_run.
std::uint64_t fingerprint_of(const Files& files) {
  testsupport::TempDir dir;
  dir.write_file("d.dat", files.data);
  dir.write_file("answers.txt", files.answers);
  tools::RunFiles run_files{"answers.txt"};
  if (!files.names.empty()) {
    dir.write_file("names.tsv", files.names);
    run_files.names = "names.tsv";
  }
  return tools::run_fingerprint(tools::load_run(run_files).run);
}

TEST(RunContext, TheFingerprintTellsRunsApartButNotHowTheirFilesAreWritten) {
  const Files base;
  const std::uint64_t fingerprint = fingerprint_of(base);
  EXPECT_EQ(fingerprint_of(base), fingerprint);
  // Works on a copy of `base`, so no case builds on the one before it.
  const auto changed = [&](auto change) {
    Files files = base;
    change(files);
    return fingerprint_of(files);
  };
  struct Case {
    const char* name;
    std::function<void(Files&)> change;
    bool same;
  };
  // Coordinates count as 32-bit values: near 3 these lie about 2.4e-7 apart, so 3.00000001 is
  // still 3 while 3.000001 is four steps away. A zero's sign counts too. Swapping the 2 and the 1
  // in the answers keeps their sum at 3, so the same rows still load.
  const std::vector<Case> cases = {
      {"the same values written otherwise", [](Files& f) { f.data = "1.0 0.0\r\n0 2.00\n 3 4\n1 1\n2 1\n1 3.00000001\n"; }, true},
      {"names of points the run has not", [](Files& f) { f.names = "kind\tindex\tname\nobject\t9\tfar\n"; }, true},
      {"a coordinate", [](Files& f) { f.data = "1 0\n0 2\n3 4\n1 1\n2 1\n1 3.000001\n"; }, false},
      {"a zero of the other sign", [](Files& f) { f.data = "1 -0\n0 2\n3 4\n1 1\n2 1\n1 3\n"; }, false},
      {"the weighting option", [](Files& f) { f.answers = "d.dat\n2\n2\n2\n1\n1\n"; }, false},
      {"the objects and variables", [](Files& f) { f.answers = "d.dat\n2\n2\n1\n2\n0\n"; }, false},
      {"an ordination's name", [](Files& f) { f.names = "kind\tindex\tname\nordination\t2\tB\n"; }, false},
      {"a variable's name", [](Files& f) { f.names = "kind\tindex\tname\nvariable\t1\tB\n"; }, false},
  };
  // One comparison serves both kinds of case: the fingerprint must stay where `same` is true and
  // must differ where it is false.
  for (const Case& c : cases) EXPECT_EQ(changed(c.change) == fingerprint, c.same) << c.name;
  // The data file's name, the same file under another one.
  testsupport::TempDir dir;
  // Written out here because fingerprint_of always names the data file d.dat.
  Files renamed = base;
  renamed.answers = "e.dat\n2\n2\n2\n1\n0\n";
  dir.write_file("e.dat", base.data);
  dir.write_file("answers.txt", renamed.answers);
  EXPECT_NE(tools::run_fingerprint(tools::load_run({"answers.txt"}).run), fingerprint);
}

TEST(RunContext, NamesComeBackThroughAPartWhateverTheyHold) {
  tools::Names names;
  // Each text would suffer from careless writing: runs of blanks, a backslash before an n, line
  // ends, a leading blank.
  const std::vector<std::string> hostile = {"plain", "two  spaces, a comma", "back\\slash \\n",
                                            "line\nend\r", " leading"};
  for (std::size_t k = 0; k < hostile.size(); ++k) {
    // Names go to ordinations 1, 3, 5, 7 and 9, so those between and after them have none and must
    // come back that way.
    names.set(tools::Names::Kind::ordination, static_cast<std::int32_t>(2 * k + 1), hostile[k]);
  }
  // Only ordinations' names travel with a part; the lookup of this one below must find nothing.
  names.set(tools::Names::Kind::object, 1, "not carried");
  tools::PartFile part;
  part.verb = "bootstrap";
  part.context = tools::names_context(names, 12);
  const tools::Names back = tools::read_names_context(tools::parse_part(tools::part_text(part), "p"));
  for (std::int32_t i = 1; i <= 12; ++i) EXPECT_EQ(back.ordination(i), names.ordination(i)) << i;
  EXPECT_EQ(back.find(tools::Names::Kind::object, 1), nullptr);
  // Beyond the run's ordinations, nothing.
  EXPECT_EQ(tools::names_context(names, 4).size(), 2u);

  for (const char* record : {"name x a", "name 0 a", "name 3"}) {
    // The record of another kind comes first and has to be passed over. Without settings the
    // context starts right after the six header lines, on 7, so the name record stands on 8.
    part.context = {"distances 2 1 0.5", record};
    try {
      (void)tools::read_names_context(tools::parse_part(tools::part_text(part), "p"));
      ADD_FAILURE() << record;
    } catch (const tools::PartFileError& e) {
      EXPECT_EQ(std::string(e.what()), "p:8: error: a name record is \"name ORDINATION TEXT\"") << record;
    }
  }
}

TEST(RunContext, SettingsAreFoundOrTheirAbsenceNamed) {
  tools::PartFile part;
  part.verb = "relate";
  part.settings = {{"seed", "18446744073709551615"}, {"level", "0.5"}};
  const tools::ParsedPart read = tools::parse_part(tools::part_text(part), "p");
  EXPECT_EQ(tools::part_seed(read), 18446744073709551615ull);
  EXPECT_EQ(tools::part_setting(read, "level"), "0.5");
  EXPECT_EQ(tools::setting_line(read, "level"), 8);
  try {
    (void)tools::part_setting(read, "linkage");
    ADD_FAILURE() << "found";
  } catch (const tools::PartFileError& e) {
    // A setting that is absent has no line of its own, so the error names the one after the last
    // setting, here 9.
    EXPECT_EQ(std::string(e.what()), "p:9: error: the part has no setting linkage");
  }
  // One above the largest seed, a negative number, an exponent and an empty text. The format holds
  // them all as setting values; it is part_seed that asks for a number.
  for (const char* seed : {"18446744073709551616", "-1", "1e3", ""}) {
    part.settings = {{"seed", seed}};
    EXPECT_THROW((void)tools::part_seed(tools::parse_part(tools::part_text(part), "p")), tools::PartFileError) << seed;
  }
}

}  // namespace
