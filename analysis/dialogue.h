#pragma once
// The operator dialogue: nine prompt lines and six answers on the console, the
// data file's name and five numbers; the data file is opened on unit 1 as
// soon as its name is read.

#include "analysis/run_parameters.h"

namespace analysis {

// Asks for the data file's name and opens unit 1 on it, then asks for the
// four counts and the weighting option, in that order. `data_file_name`
// receives the first 25 characters of the name line, padded with blanks;
// an answer that gives no value leaves its field as it was.
void hold_dialogue(char (&data_file_name)[data_file_name_length], RunParameters& parameters);

}  // namespace analysis
