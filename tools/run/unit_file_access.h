#pragma once
// What the program's open of a file unit will do, found without opening it
// for writing: the program opens its data file, and Q.TXT after it, for
// reading and writing, and creates the file when there is none.

#include <cstdint>
#include <string>

#include "analysis/run_parameters.h"

namespace tools {

struct UnitFileAccess {
  enum class Outcome {
    opens,    // an existing file the program can open
    created,  // no such file: the program creates it empty
    fails,    // the open fails with `code`
  };
  Outcome outcome = Outcome::opens;
  std::int32_t code = 0;  // the program's error code when the open fails
  std::string name;       // the name the program opens: blanks around it dropped, up to a NUL
  bool exists = false;    // a file (or directory) of that name exists
  bool is_directory = false;
  // A FIFO or a device (character or block): the program reads it as it
  // comes, and check must not take its data (nor wait for an end that may
  // never come).
  bool is_fifo = false;
  bool is_device = false;
};

// The open the program makes of the name field (25 characters, padded).
[[nodiscard]] UnitFileAccess examine_unit_file(
    const char (&name_field)[analysis::data_file_name_length]);

}  // namespace tools
