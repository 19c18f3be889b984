#pragma once
// The answers of a run, read the way the program reads its dialogue: the
// data file's name with "(A)" (its first 25 characters), then the five
// counts, each one free-format statement with one integer item.

#include <array>
#include <cstdint>
#include <string>

#include "analysis/run_parameters.h"
#include "tools/run/line_records.h"

namespace tools {

// The five counts in the order the program asks for them.
inline constexpr std::array<const char*, 5> answer_names = {"dimensions", "ordinations", "objects",
                                                            "variables", "weighting option"};

struct DialogueAnswers {
  // The name field exactly as the program keeps it: 25 characters, padded.
  char name_field[analysis::data_file_name_length];
  // The whole name line as the console gives it to the program.
  std::string name_line;
  std::int64_t name_line_number = 0;
  // Where the characters after the first 25 begin in the name line.
  Place name_cut;
  analysis::RunParameters parameters;
  // Where each answer's value stands; a null answer (the count stays 0):
  // the line it was read from.
  std::array<Place, 5> places{};
  std::array<bool, 5> given{};
  // Where the program stops in the dialogue: its error code (0: it does not),
  // the place, and the question: 0 the file name, 1 to 5 the counts.
  std::int32_t error = 0;
  Place error_place;
  int error_question = 0;
  std::string error_text;  // the answer that is not a whole number
};

// Reads the dialogue's answers from `console` up to the first error.
[[nodiscard]] DialogueAnswers read_dialogue_answers(LineRecords& console);

// Reads the answers file (standard input for "-") as the console gives it
// to the program, with tab stops every `tab_size` columns. Throws InputError
// when the file cannot be read.
[[nodiscard]] DialogueAnswers read_answers_file(const std::string& path, std::int32_t tab_size);

// The five answers as an array, in the order of answer_names.
[[nodiscard]] std::array<std::int32_t, 5> answer_values(const analysis::RunParameters& p);

}  // namespace tools
