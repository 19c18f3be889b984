#include "textio/line_to_record.h"

#include <algorithm>
#include <cstring>

namespace textio {

namespace {

bool is_special_record_byte(char c) { return c == '\n' || c == '\r' || c == '\t'; }

// The record alone: no map is kept.
struct NoMap {
  void tab(std::size_t, std::size_t, std::size_t) {}
  void carriage_return(std::size_t, std::size_t) {}
};

// The runs of a LineMap; `start` is the line's byte at bytes[0].
struct MapRuns {
  LineMap& map;
  std::size_t start;
  // A tab at bytes[offset] gives `blanks` blanks from `position` on.
  void tab(std::size_t position, std::size_t offset, std::size_t blanks) {
    map.runs.push_back({position, start + offset, true});
    map.runs.push_back({position + blanks, start + offset + 1, false});
  }
  // A CR at bytes[offset], dropped where the record stands at `position`.
  void carriage_return(std::size_t position, std::size_t offset) {
    map.runs.push_back({position, start + offset + 1, false});
  }
};

template <class Map>
LineScan append_line(RecordBuffer& record, const char* bytes, std::size_t available,
                     std::int32_t tab_size, Map map) {
  std::size_t taken = 0;
  for (;;) {
    // Copy the run of ordinary bytes up to the next line feed, CR or tab.
    const char* run_bytes = bytes + taken;
    const std::size_t left = available - taken;
    std::size_t run = 0;
    while (run < left && !is_special_record_byte(run_bytes[run])) ++run;
    if (run > 0) {
      if (run > record.capacity - record.length) return {taken, false, record.length + run};
      std::memcpy(record.data + record.length, run_bytes, run);
      record.length += run;
      taken += run;
    }
    if (run == left) return {taken, false, 0};
    const char c = bytes[taken];
    if (c == '\n') return {taken + 1, true, 0};
    if (c == '\t') {
      // A tab advances to the next tab stop.
      const std::size_t tab = static_cast<std::size_t>(tab_size);
      const std::size_t blanks = tab - record.length % tab;
      if (blanks > record.capacity - record.length) return {taken, false, record.length + blanks};
      map.tab(record.length, taken, blanks);
      std::memset(record.data + record.length, ' ', blanks);
      record.length += blanks;
    } else {
      // A carriage return is dropped wherever it stands.
      map.carriage_return(record.length, taken);
    }
    ++taken;
  }
}

}  // namespace

LineScan append_line_bytes(RecordBuffer& record, const char* bytes, std::size_t available,
                           std::int32_t tab_size) {
  return append_line(record, bytes, available, tab_size, NoMap{});
}

LineScan append_line_bytes(RecordBuffer& record, const char* bytes, std::size_t available,
                           std::int32_t tab_size, LineMap& map) {
  const LineScan scan = append_line(record, bytes, available, tab_size, MapRuns{map, map.line_bytes});
  map.line_bytes += scan.consumed - (scan.line_ended ? 1 : 0);
  return scan;
}

std::size_t LineMap::byte_of(std::size_t position) const {
  // The last run that starts at or before the position.
  const auto after = std::upper_bound(
      runs.begin(), runs.end(), position,
      [](std::size_t p, const Run& run) { return p < run.position; });
  if (after == runs.begin()) return position;
  const Run& run = *(after - 1);
  return run.tab ? run.byte : run.byte + (position - run.position);
}

ConsoleLineCut keep_console_line(const char* bytes, std::size_t available, char* line,
                                 std::size_t kept, std::size_t room) {
  const char* line_feed =
      available != 0 ? static_cast<const char*>(std::memchr(bytes, '\n', available)) : nullptr;
  const std::size_t length = line_feed != nullptr ? static_cast<std::size_t>(line_feed - bytes)
                                                  : available;
  const std::size_t n = kept < room ? std::min(length, room - kept) : 0;
  if (n > 0) std::memcpy(line + kept, bytes, n);
  return {line_feed != nullptr ? length + 1 : available, kept + n, line_feed != nullptr};
}

}  // namespace textio
