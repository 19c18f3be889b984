/*
 * Turns records into findings about a data file and prints nothing itself. read_data fills the
 * coordinates point by point and then lets count_fields take what is left on the record;
 * file_shape applies the same count to whole lines. They share the one record of LineRecords, and
 * each call moves its read position, so a place or a starting position has to be noted before the
 * next read or count.
 */
#include "tools/run/data_reading.h"

#include <cmath>
#include <optional>

#include "textio/free_format_input.h"
#include "textio/run_time_errors.h"

namespace tools {

namespace {

// A supplier that has no further record: a scan ends with the record.
constexpr std::int32_t end_of_record = -1;
// Given to next_value in place of the real supplier: the nonzero code makes a search that runs off
// the record fail, so a count never takes in the following line.
std::int32_t no_more_records(void*, textio::RecordBuffer&) { return end_of_record; }

constexpr std::size_t text_kept = 40;

std::string value_text(const textio::FreeFormatReader& reader) {
  const std::size_t n = reader.value_length < text_kept ? reader.value_length : text_kept;
  return {reader.value_text, n};
}

// A value whose first character after its sign is a digit or a point.
bool looks_like_number(const textio::FreeFormatReader& reader) {
  // Steps over one sign at most, so "-.5" and "+3" pass, while "-", "NaN" and "--1" do not.
  std::size_t i = 0;
  if (i < reader.value_length && (reader.value_text[i] == '+' || reader.value_text[i] == '-')) ++i;
  if (i == reader.value_length) return false;
  const char c = reader.value_text[i];
  return (c >= '0' && c <= '9') || c == '.';
}

// The first position from `from` on that holds more than a blank; the
// record's length when none does.
std::size_t first_nonblank(const textio::RecordBuffer& record, std::size_t from = 0) {
  while (from < record.length && record.data[from] == ' ') ++from;
  return from;
}

// The bound is tested first, so a record read to its end gives false and no byte past it is
// touched.
bool at_slash(const textio::RecordBuffer& record) {
  return record.position < record.length && record.data[record.position] == '/';
}

}  // namespace

RecordFields count_fields(textio::RecordBuffer& record, textio::FreeFormatReader& reader) {
  RecordFields counted;
  textio::begin_items(reader);
  for (;;) {
    if (textio::next_value(reader, record, {&no_more_records, nullptr}) != 0) break;
    // An empty value alone may be a null between separators, which counts as a field; only with a
    // slash at the read position does it end the count.
    if (reader.value_length == 0 && at_slash(record)) break;
    const std::int64_t n = reader.repeat_count;  // at least 1
    // The whole repeat count is added at once: 3*1.5 adds 3 to both totals, 2*abc adds 2 to the
    // fields alone.
    counted.fields += n;
    if (reader.value_length != 0 && looks_like_number(reader) &&
        textio::parse_real32({reader.value_text, reader.value_length})) {
      counted.numbers += n;
    }
    // Left at n, the count would make the reader give the same value again on the next call, and
    // it would be counted twice.
    reader.repeat_count = 1;  // every item of the count taken at once
  }
  return counted;
}

FileShape file_shape(LineRecords& records, std::int64_t fields_expected) {
  FileShape shape;
  textio::FreeFormatReader reader;
  bool uniform = true;
  std::int64_t counted_lines = 0;  // those whose fields are compared
  while (records.next() == 0) {
    textio::RecordBuffer& record = records.record();
    if (first_nonblank(record) == record.length) continue;
    const RecordFields fields = count_fields(record, reader);
    // The increment makes this test true for the first nonblank line alone. A line that starts
    // with a slash has no fields, so it is no header and is compared like the others.
    if (shape.lines++ == 0 && fields.fields != 0 && fields.numbers == 0) {
      shape.header_line = records.line();
      continue;
    }
    if (counted_lines++ == 0) {
      shape.fields_per_line = fields.fields;
    } else if (fields.fields != shape.fields_per_line) {
      uniform = false;
    }
    // Independent of the uniform check: where 4 fields are expected and every line has 5,
    // fields_per_line is 5 and this names the first line compared.
    if (shape.first_other_line == 0 && fields.fields != fields_expected) {
      shape.first_other_line = records.line();
      shape.first_other_fields = fields.fields;
    }
  }
  if (!uniform) shape.fields_per_line = 0;
  // The loop above never received this line as a record, so it is added to the lines here, its
  // fields uncounted.
  if (records.ended() && records.unended_line_has_text()) {
    shape.unended_line = records.unended_line();
    ++shape.lines;
  }
  textio::release_value_text(reader);
  return shape;
}

// A null value, or a bad one passed over, writes nothing, so what the array held before the call
// stays there. A failed read, a bad value under PastBadValues::stop and the bad_values_read-th bad
// value each end the reading, and the leftover scan is then skipped.
DataReading read_data(LineRecords& records, const analysis::RunParameters& p,
                      const analysis::DerivedCounts& c,
                      const analysis::CoordinateArray& coordinates,
                      PastBadValues past_bad_values, AfterLastPoint after_last_point) {
  DataReading reading;
  textio::FreeFormatReader reader;
  textio::FreeFormatReader scratch;  // counts what a point leaves on its line
  textio::RecordBuffer& record = records.record();
  const auto end = [&](std::int32_t code, Coordinate at) {
    reading.end_code = code;
    reading.end_place = records.place(0);
    reading.end_at = at;
  };

  bool ended = false;  // the reading stops before the last point
  // Widened before the product: 100000 ordinations of 100000 points would overflow 32 bits.
  const std::int64_t points =
      std::int64_t{analysis::extent(p.ordination_count)} * analysis::extent(c.point_count);
  if (points <= point_lines_kept) reading.point_lines.reserve(static_cast<std::size_t>(points));
  for (std::int32_t i = 1; i <= p.ordination_count && !ended; ++i) {
    for (std::int32_t j = 1; j <= c.point_count && !ended; ++j) {
      // Each point starts on a new record, whatever the one before left unread.
      std::int32_t failure = records.next();
      if (failure != 0) {
        end(failure, {i, j, 1});
        ended = true;
        break;
      }
      textio::begin_items(reader);
      std::int64_t first_line = 0;  // where the point's first value stands
      for (std::int32_t k = 1; k <= p.dimension_count; ++k) {
        failure = textio::next_value(reader, record, records.supplier());
        // Taken after the read, since the first value may stand below the record the point began
        // on; blank lines before it then do not make the point a spanning one.
        if (k == 1) first_line = records.line();
        if (failure != 0) {
          end(failure, {i, j, k});
          ended = true;
          break;
        }
        if (reader.value_length == 0) continue;  // a null value: the coordinate stays
        const std::optional<float> value =
            textio::parse_real32({reader.value_text, reader.value_length});
        if (!value) {
          ++reading.bad_value_count;
          // The count goes on when the list is full: 350 bad values give 20 entries and a count of
          // 350.
          if (reading.bad_values.size() < findings_kept) {
            reading.bad_values.push_back(
                {records.place(reader.value_start), {i, j, k}, value_text(reader), 0.0f});
          }
          if (past_bad_values == PastBadValues::stop) {
            ended = true;
            break;
          }
          if (reading.bad_value_count == bad_values_read) {
            reading.stopped_at = records.place(reader.value_start);
            ended = true;
            break;
          }
          continue;
        }
        coordinates(i, j, k) = *value;
        if (!std::isfinite(*value)) {
          ++reading.special_value_count;
          if (reading.special_values.size() < findings_kept) {
            reading.special_values.push_back(
                {records.place(reader.value_start), {i, j, k}, value_text(reader), *value});
          }
        }
      }
      // A point cut short adds no line, so point_lines holds completed points only.
      if (ended) break;
      reading.last_line = records.line();
      if (first_line != 0 && reading.last_line > first_line) {
        if (reading.spanning_points == 0) {
          reading.first_spanning = {i, j, 0};
          reading.first_spanning_from = first_line;
          reading.first_spanning_to = reading.last_line;
        }
        ++reading.spanning_points;
      }
      if (points <= point_lines_kept) reading.point_lines.push_back(reading.last_line);
      // What the statement leaves on its last record, the program passes over.
      const std::size_t rest_start = record.position;
      // Counting moves the read position, hence rest_start. With three dimensions, "1 2 3 4 5"
      // leaves a count of 2 placed at the 4; words alone are no surplus.
      const RecordFields rest = count_fields(record, scratch);
      if (rest.numbers != 0) {
        if (reading.surplus_records == 0) {
          reading.first_surplus = records.place(first_nonblank(record, rest_start));
          reading.first_surplus_count = static_cast<std::int32_t>(rest.numbers);
        }
        ++reading.surplus_records;
      }
    }
  }

  if (!ended && after_last_point == AfterLastPoint::read) {
    // What follows the last point, the program never reads.
    std::int32_t code;
    while ((code = records.next()) == 0) {
      const std::size_t first = first_nonblank(record);
      if (first == record.length) continue;
      if (reading.leftover_records == 0) reading.first_leftover = records.place(first);
      ++reading.leftover_records;
      // Adds fields, not numbers, so words and nulls count here, unlike in the surplus.
      reading.leftover_values += count_fields(record, scratch).fields;
    }
    if (code == textio::error_buffer_allocation) reading.unheld_leftover_line = records.line();
  }
  if (records.ended() && records.unended_line_has_text()) {
    reading.unended_line = records.unended_line();
  }
  textio::release_value_text(reader);
  textio::release_value_text(scratch);
  return reading;
}

}  // namespace tools
