#pragma once
// What many run tests share: the dialogue's prompts and the smallest useful
// run, two ordinations of two objects and two variables in two dimensions.

#include <string>
#include <vector>

namespace testsupport {

// The nine prompt records, as the program writes them, without line ends.
inline const std::vector<std::string>& dialogue_prompts() {
  static const std::vector<std::string> prompts = {
      "  ENTER FILENAME FOR INPUT DATA", "  ENTER NO. OF DIMENSIONS",
      "  ENTER NO. OF ORDINATIONS",      "  ENTER NO. OF OBJECTS",
      "  ENTER NO. OF VARIABLES",        "  ANGLE WEIGHTING OPTION",
      "  0-VECTOR LENGTH SQUARED",       "  1-VECTOR LENGTH NOT SQUARED",
      "  ENTER YOUR CHOICE"};
  return prompts;
}

// The records, each ended with CR LF.
inline std::string crlf(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += record + "\r\n";
  return bytes;
}

// The eight points of the example, one to a line, as in examples/biplots.dat.
inline const std::string example_data = "1 0\n0 2\n3 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n";
// Its answers, with the data file named BIPLOTS.DAT.
inline const std::string example_answers = "BIPLOTS.DAT\n2\n2\n2\n2\n0\n";

// The three-line report of a failed run: its heading ("System Error:"), its
// message, and the statement that failed ("WRITE(UNIT=2").
inline std::string error_report(const std::string& heading, const std::string& message,
                                const std::string& statement) {
  return "? " + heading + "\n? " + message + "\n? " + statement + ",...\n";
}

// The report of a failed system call.
inline std::string system_error(const std::string& message, const std::string& statement) {
  return error_report("System Error:", message, statement);
}

}  // namespace testsupport
