#pragma once
// The second stage the program meets: the data file, read point by point
// the way the program reads it, and the rest of the file after the last
// point.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/check/findings.h"
#include "tools/run/data_reading.h"
#include "tools/run/loaded_run.h"
#include "tools/run/unit_file_access.h"

namespace tools {

// Who reads the data. The check reads past the values that stop the
// program, leaves a FIFO's or a device's data to the program, and measures
// the file's lines against the counts; the loader reads as the program
// does, to its stop, FIFO or not.
enum class DataReader { check, loader };

// A change of one count that makes the counts fit a file of one point to a
// line: so many dimensions, or, the other counts kept, so many variables or
// ordinations.
struct CountChange {
  enum class Count { dimensions, variables, ordinations };
  Count count = Count::dimensions;
  std::int64_t value = 0;
};

// The file's lines against the lines the counts need, one point to a line.
struct FileLines {
  std::int64_t needed = 0;  // a line for each point of every ordination
  FileShape shape;          // what the file holds, line by line
  // The counts that fit the lines of numbers (a header line left out): a
  // count of dimensions where they are as many as the points, the others
  // where each holds a value for every dimension.
  std::vector<CountChange> fits;
};

struct DataStage {
  std::string file;      // the name the program opens
  bool created = false;  // no such file: the program creates it empty
  bool reads = false;    // the counts ask for at least one point
  // A FIFO or a device the check leaves to the program: "a FIFO", "a
  // device"; empty for a file it reads.
  std::string left_unread;
  bool read = false;     // the points are in the run's arrays, as far as the program reads them
  DataReading reading;
  // Where the data end before the last point or go on after it (the check
  // only): the file's lines read again.
  std::optional<FileLines> lines;
};

// Reads the data file that `access` opens into the arrays of `run` (made
// here, for its parameters and counts), with tab stops every `tab_size`
// columns. Throws InputError when the file cannot be read or memory for the
// arrays is short.
[[nodiscard]] DataStage read_data_stage(const UnitFileAccess& access, LoadedRun& run,
                                        std::int32_t tab_size, DataReader reader);

// The stage's findings, in the order of the file's lines; those on the file
// as a whole after them.
void tell_data(const DataStage& stage, const LoadedRun& run, Findings& findings);

}  // namespace tools
