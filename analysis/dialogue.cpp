#include "analysis/dialogue.h"

#include <string_view>

#include "textio/free_format_input.h"
#include "textio/free_format_output.h"
#include "textio/units.h"

namespace analysis {

namespace {

void prompt(std::string_view text) {
  textio::start_write(textio::console_unit);
  textio::put_item(text);
  textio::finish_write();
}

// One answer: one free-format statement with one integer item. A null
// answer leaves the count as it was.
void answer(std::int32_t& count) {
  textio::start_read(textio::console_unit, textio::ReadFormat::free_format);
  textio::get_item(count);
  textio::finish_read();
}

}  // namespace

void hold_dialogue(char (&data_file_name)[data_file_name_length], RunParameters& parameters) {
  prompt(" ENTER FILENAME FOR INPUT DATA");
  textio::start_read(textio::console_unit, textio::ReadFormat::text_field);
  textio::get_item(data_file_name, sizeof data_file_name);
  textio::finish_read();
  textio::open_unit(data_file_unit, data_file_name, sizeof data_file_name, textio::Direction::read);

  prompt(" ENTER NO. OF DIMENSIONS");
  answer(parameters.dimension_count);
  prompt(" ENTER NO. OF ORDINATIONS");
  answer(parameters.ordination_count);
  prompt(" ENTER NO. OF OBJECTS");
  answer(parameters.object_count);
  prompt(" ENTER NO. OF VARIABLES");
  answer(parameters.variable_count);
  prompt(" ANGLE WEIGHTING OPTION");
  prompt(" 0-VECTOR LENGTH SQUARED");
  prompt(" 1-VECTOR LENGTH NOT SQUARED");
  prompt(" ENTER YOUR CHOICE");
  answer(parameters.weighting_option);
}

}  // namespace analysis
