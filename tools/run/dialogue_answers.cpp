/*
 * Reads the name line and the five counts from console records, noting where each stood and where
 * the dialogue stopped. read_answers_file opens the input, runs read_dialogue_answers on it and
 * sorts the outcome: an early end or an answer that is no whole number stays in the result for the
 * caller, other failures are thrown as InputError.
 */
#include "tools/run/dialogue_answers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "textio/free_format_input.h"
#include "textio/run_time_errors.h"
#include "textio/units.h"
#include "tools/run/diagnostics.h"

namespace tools {

std::array<std::int32_t, 5> answer_values(const analysis::RunParameters& p) {
  return {p.dimension_count, p.ordination_count, p.object_count, p.variable_count,
          p.weighting_option};
}

DialogueAnswers read_dialogue_answers(LineRecords& console) {
  DialogueAnswers answers;
  // Filled before the first read, so the field is padded even when that read fails.
  std::memset(answers.name_field, ' ', sizeof answers.name_field);
  const auto stop = [&](std::int32_t code, Place place, int question) {
    answers.error = code;
    answers.error_place = place;
    answers.error_question = question;
  };

  std::int32_t failure = console.next();
  if (failure != 0) {
    stop(failure, console.place(0), 0);
    return answers;
  }
  textio::RecordBuffer& record = console.record();
  answers.name_line.assign(record.data != nullptr ? record.data : "", record.length);
  answers.name_line_number = console.line();
  answers.name_cut = console.place(sizeof answers.name_field);
  textio::take_text(record, answers.name_field, sizeof answers.name_field);

  // In the order of answer_names and answer_values; q indexes this array, places and given alike,
  // so they have to change together.
  std::int32_t* const fields[5] = {
      &answers.parameters.dimension_count, &answers.parameters.ordination_count,
      &answers.parameters.object_count, &answers.parameters.variable_count,
      &answers.parameters.weighting_option};
  textio::FreeFormatReader reader;
  for (int q = 0; q < 5; ++q) {
    // Each question takes a new record: "3 4" on one line answers one question, and the 4 is
    // passed over.
    failure = console.next();
    if (failure == 0) {
      textio::begin_items(reader);
      failure = textio::next_value(reader, record, console.supplier());
    }
    if (failure != 0) {
      stop(failure, console.place(0), q + 1);
      break;
    }
    // Set before the null test, so a null answer has a place too, while its given stays false.
    answers.places[q] = console.place(reader.value_start);
    if (reader.value_length == 0) continue;  // a null value: the count keeps its 0
    const std::optional<std::int32_t> value =
        textio::parse_int32({reader.value_text, reader.value_length});
    if (!value) {
      stop(textio::error_illegal_numeric_character, answers.places[q], q + 1);
      answers.error_text.assign(reader.value_text, reader.value_length);
      break;
    }
    *fields[q] = *value;
    answers.given[q] = true;
  }
  textio::release_value_text(reader);
  return answers;
}

DialogueAnswers read_answers_file(const std::string& path, std::int32_t tab_size) {
  const bool standard_input = path == "-";
  const int fd = standard_input ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw input_error(path, std::string("cannot read the answers file: ") + std::strerror(errno));
  }
  LineRecords console(fd, LineRecords::Kind::console, tab_size);
  DialogueAnswers answers = read_dialogue_answers(console);
  // Descriptor 0 was not opened here and stays open. The failure code is already held in answers,
  // so closing cannot change it.
  if (!standard_input) ::close(fd);
  if (answers.error == textio::error_buffer_allocation) {
    // One code covers two cases: a line that cannot be held has a reason to quote, and an empty
    // reason means memory ran out.
    const std::string why = console.unheld_line();
    if (why.empty()) throw memory_error(input_label(path), "to read the answers", answers.error_place);
    throw input_error(input_label(path), why, answers.error_place);
  }
  if (answers.error != 0 && answers.error != textio::error_read_past_end &&
      answers.error != textio::error_illegal_numeric_character) {
    throw input_error(input_label(path),
                      std::string("cannot read the answers file: ") + std::strerror(answers.error));
  }
  return answers;
}

}  // namespace tools
