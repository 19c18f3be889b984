#pragma once
// The data file read the way the program reads it: one free-format
// statement per point, ordination by ordination, objects first, one real
// item per dimension. Where the program stops at a value it cannot read,
// the reading can go on past it (the item keeps its value, as after a null
// value) to find the other values of the file that would stop it.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"
#include "tools/run/line_records.h"

namespace tools {

// Which coordinate a statement was reading: ordination i, point j (objects
// first), dimension k; all from 1.
struct Coordinate {
  std::int32_t ordination = 0;
  std::int32_t point = 0;
  std::int32_t dimension = 0;
};

// A value of the file that stops the program (code 10016), or one it reads
// as not a number or an infinity (code 0).
struct ValueFinding {
  Place place;
  Coordinate at;
  std::string text;  // the value's characters, at most 40 of them
  float value = 0.0f;
};

inline constexpr std::size_t findings_kept = 20;
// Past values that stop the program, the reading goes on until it has met
// this many, then stops: the program stops at the first, and a file of
// anything but numbers (however long) is told in a moment.
inline constexpr std::int64_t bad_values_read = 1000;
inline constexpr std::int64_t point_lines_kept = std::int64_t{1} << 24;

struct DataReading {
  // Where the data end before the last point (also past values that stop
  // the program first): the code (10013, or a system error), place and
  // coordinate; 0 when they do not. The program stops at the first value
  // that is no number (bad_values) or else here.
  std::int32_t end_code = 0;
  Place end_place;
  Coordinate end_at;
  // Every value that is no number, the first findings_kept of them, and
  // how many there are up to bad_values_read.
  std::vector<ValueFinding> bad_values;
  std::int64_t bad_value_count = 0;
  // The reading went on past values that stop the program and stopped at
  // the bad_values_read-th: where. Line 0 when it did not stop so.
  Place stopped_at;
  // Values read as NaN or infinity, the first findings_kept of them.
  std::vector<ValueFinding> special_values;
  std::int64_t special_value_count = 0;
  // The line of the last record the points used (0: none).
  std::int64_t last_line = 0;
  // The line each point ends on, ordination by ordination (empty for runs of
  // more than point_lines_kept points).
  std::vector<std::int64_t> point_lines;
  // Numbers after a point's last value on its last line, which the program
  // passes over: how many records hold them, and the first.
  std::int64_t surplus_records = 0;
  Place first_surplus;
  std::int32_t first_surplus_count = 0;
  // Points whose values run over more than one line (the program allows
  // it; in a file of one point to a line it means a value is missing): how
  // many, and the first with the lines it takes.
  std::int64_t spanning_points = 0;
  Coordinate first_spanning;
  std::int64_t first_spanning_from = 0;
  std::int64_t first_spanning_to = 0;
  // After the last point: records holding more than blanks, their values,
  // the first of them.
  std::int64_t leftover_records = 0;
  std::int64_t leftover_values = 0;
  Place first_leftover;
  // The line after the last point where the reading stopped, since it could
  // not hold it (LineRecords::unheld_line says why); 0 when it did not.
  std::int64_t unheld_leftover_line = 0;
  // The file's last line has no line end and holds more than blanks: its
  // number (the program cannot read it). Known when the reading met the end.
  std::int64_t unended_line = 0;
};

// What the reading does at a value that is no number: stop there, as the
// program does, or go on past it (the coordinate keeps its value) to find
// the other values that would stop the program, up to bad_values_read of
// them.
enum class PastBadValues { stop, go_on };

// What the reading does after the last point: read the rest of the input,
// to tell what the program leaves unread, or leave it, as the program does
// (an input that comes as it is written may never end).
enum class AfterLastPoint { read, leave };

// Reads every point into `coordinates` (which must have the run's extents)
// from `records`, then, where asked, the rest of the input after the last
// point. A line that cannot be held ends the reading as the end of the
// input would, with 10004 for a point.
[[nodiscard]] DataReading read_data(LineRecords& records, const analysis::RunParameters& parameters,
                                    const analysis::DerivedCounts& counts,
                                    const analysis::CoordinateArray& coordinates,
                                    PastBadValues past_bad_values,
                                    AfterLastPoint after_last_point);

// The fields of one record, from its read position on, as free-format
// reading finds them: values and nulls, a repeat count counting as many,
// up to a slash. `numbers` counts those that are numbers (a digit or a point
// after the sign).
struct RecordFields {
  std::int64_t fields = 0;
  std::int64_t numbers = 0;
};
// `reader` is scratch; its value_text is kept for the next call.
[[nodiscard]] RecordFields count_fields(textio::RecordBuffer& record,
                                        textio::FreeFormatReader& reader);

// How the whole file is laid out, line by line: its lines that hold more
// than blanks, the first of them when it holds no number (a header line),
// and the fields of the others, against `fields_expected`.
struct FileShape {
  // Lines that hold more than blanks, a last line without its line end
  // among them.
  std::int64_t lines = 0;
  // The first of them, when it holds fields but no number; 0 otherwise.
  std::int64_t header_line = 0;
  // The fields of each line but a header line, when that is the same for
  // all (a last line without its line end not counted); 0 when they differ.
  std::int64_t fields_per_line = 0;
  // The first line but a header line whose fields are not fields_expected,
  // and its fields; 0 when there is none.
  std::int64_t first_other_line = 0;
  std::int64_t first_other_fields = 0;
  // The last line, when it has no line end and holds more than blanks.
  std::int64_t unended_line = 0;
};
[[nodiscard]] FileShape file_shape(LineRecords& records, std::int64_t fields_expected);

}  // namespace tools
