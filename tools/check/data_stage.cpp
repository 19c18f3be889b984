#include "tools/check/data_stage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "analysis/ordination_data.h"
#include "textio/run_time_errors.h"
#include "tools/run/line_records.h"

namespace tools {

namespace {

// A file descriptor closed when the reading leaves, by its end or by a throw.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// The file's lines read again from its start, against the lines the counts
// need, and the counts that would fit them. None when the file cannot be
// read again.
std::optional<FileLines> file_lines(int fd, const analysis::RunParameters& p,
                                    const analysis::DerivedCounts& c, std::int32_t tab_size) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
  LineRecords records(fd, LineRecords::Kind::file, tab_size);
  FileLines found;
  found.needed = std::int64_t{analysis::extent(p.ordination_count)} * analysis::extent(c.point_count);
  found.shape = file_shape(records, p.dimension_count);
  const FileShape& shape = found.shape;
  const std::int64_t lines = shape.lines - (shape.header_line != 0 ? 1 : 0);
  const std::int64_t values = shape.fields_per_line;
  using Count = CountChange::Count;
  if (values == 0) return found;  // lines of values that differ fit no count
  if (values != p.dimension_count) {
    if (lines == found.needed) found.fits.push_back({Count::dimensions, values});
    return found;
  }
  if (p.ordination_count > 0 && lines % p.ordination_count == 0 && p.object_count > 0) {
    const std::int64_t variables = lines / p.ordination_count - p.object_count;
    if (variables > 0 && variables != p.variable_count) {
      found.fits.push_back({Count::variables, variables});
    }
  }
  const std::int64_t points = std::int64_t{p.object_count} + p.variable_count;
  if (p.object_count > 0 && p.variable_count > 0 && lines % points == 0 &&
      lines / points != p.ordination_count) {
    found.fits.push_back({Count::ordinations, lines / points});
  }
  return found;
}

}  // namespace

DataStage read_data_stage(const UnitFileAccess& access, LoadedRun& run, std::int32_t tab_size,
                          DataReader reader) {
  DataStage stage;
  const analysis::RunParameters& p = run.parameters;
  const analysis::DerivedCounts& c = run.counts;
  stage.file = access.name;
  stage.reads = p.ordination_count > 0 && c.point_count > 0;
  if (access.outcome == UnitFileAccess::Outcome::created) {
    stage.created = true;
    return stage;
  }
  if ((access.is_fifo || access.is_device) && reader == DataReader::check) {
    stage.left_unread = access.is_fifo ? "a FIFO" : "a device";
    return stage;
  }
  const OpenFile file{::open(stage.file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    throw input_error(stage.file, std::string("cannot read the data file: ") + std::strerror(errno));
  }
  if (!analysis::try_allocate_arrays(p, c, run.arrays)) {
    throw input_error(stage.file, "not enough memory for the arrays of this run: " +
                                      program_error(textio::error_buffer_allocation));
  }
  LineRecords records(file.fd, LineRecords::Kind::file, tab_size);
  // The loader reads past the last point only where the input has an end:
  // a FIFO or a device may go on, and the program never reads on there.
  const bool has_end = !access.is_fifo && !access.is_device;
  stage.reading = within_memory(stage.file, "to read the data file", [&] {
    return read_data(records, p, c, run.arrays.coordinates,
                     reader == DataReader::check ? PastBadValues::go_on : PastBadValues::stop,
                     reader == DataReader::check || has_end ? AfterLastPoint::read
                                                            : AfterLastPoint::leave);
  });
  const DataReading& reading = stage.reading;
  // A line the reading cannot hold: where the program reads it, or where
  // check must read on to tell what is left unread.
  if (reading.end_code == textio::error_buffer_allocation ||
      (reading.unheld_leftover_line != 0 && reader == DataReader::check)) {
    const std::string why = records.unheld_line();
    const Place at = reading.end_code != 0 ? reading.end_place
                                           : Place{reading.unheld_leftover_line, 1};
    if (why.empty()) throw memory_error(stage.file, "to hold a value", at);
    throw input_error(stage.file, why, at);
  }
  if (reading.end_code != 0 && reading.end_code != textio::error_read_past_end) {
    throw input_error(stage.file,
                      std::string("cannot read the data file: ") + std::strerror(reading.end_code));
  }
  stage.read = true;
  const bool complete = reading.end_code == 0;
  if (reader == DataReader::check && reading.stopped_at.line == 0 &&
      (!complete || reading.leftover_records != 0 || reading.unended_line != 0)) {
    stage.lines = within_memory(stage.file, "to read the data file again",
                                [&] { return file_lines(file.fd, p, c, tab_size); });
  }
  return stage;
}

}  // namespace tools
