#pragma once
// How the bytes of an input line become the characters of a record.
//
// A record is a line without its line feed. A carriage return is dropped
// wherever it stands; a tab advances to the next tab stop (blanks up to the
// next multiple of the tab size); every other byte, control characters
// included, is a character of the record. The console keeps only the start
// of a line, as much as its line buffer holds.
//
// Both steps take the bytes of one block at a time, so that a line may span
// any number of blocks: each call says how many bytes it consumed and
// whether it met the line feed. Neither allocates nor reads: the caller
// owns the blocks, the record's storage and its growth.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "textio/units.h"

namespace textio {

// What append_line_bytes did with a block.
struct LineScan {
  std::size_t consumed = 0;  // bytes of the block taken, the line feed included
  bool line_ended = false;   // the line feed was met: the record is complete
  // Nonzero when the record's capacity ran out: the capacity the record needs
  // before the next call can go on from bytes + consumed. Zero otherwise.
  std::size_t needed = 0;
};

// Where the characters of a record came from in its line, for a caller that
// names columns of the input. A run starts at a record position and at a
// byte of the line; its characters follow its bytes one for one, except in
// a tab's run, where every blank comes from the tab.
struct LineMap {
  struct Run {
    std::size_t position = 0;  // the run's first position in the record
    std::size_t byte = 0;      // its first byte in the line, from 0
    bool tab = false;
  };
  // Beyond the run that every line starts with (position 0, byte 0): one run
  // for each tab's blanks and one where the bytes go on after a tab or a CR.
  // Empty when the line holds neither, so that position p came from byte p.
  std::vector<Run> runs;
  // The line's bytes taken so far, its line feed excluded.
  std::size_t line_bytes = 0;

  // Empties the map for a new line; its storage stays.
  void clear() {
    runs.clear();
    line_bytes = 0;
  }
  // The byte of the line that gave the record's character at `position`,
  // from 0; `position` must lie within the record.
  [[nodiscard]] std::size_t byte_of(std::size_t position) const;
};

// Appends to `record` the characters that the bytes bytes[0, available)
// give, up to and including the next line feed. Stops early only when the
// record's capacity cannot hold the next run of characters; then nothing of
// that run is taken and `needed` says how much room it wants. The record's
// position is left alone. `tab_size` is at least 1.
[[nodiscard]] LineScan append_line_bytes(RecordBuffer& record, const char* bytes,
                                         std::size_t available, std::int32_t tab_size);
// The same, and `map` learns where each character came from (its runs and
// line_bytes grow across the calls of one line).
[[nodiscard]] LineScan append_line_bytes(RecordBuffer& record, const char* bytes,
                                         std::size_t available, std::int32_t tab_size,
                                         LineMap& map);

// What keep_console_line did with a block.
struct ConsoleLineCut {
  std::size_t consumed = 0;  // bytes of the block taken, the line feed included
  std::size_t kept = 0;      // the line's bytes now held in the line buffer
  bool line_ended = false;   // the line feed was met
};

// The console's line buffer: of the bytes of a line before its line feed,
// the first `room` are kept in `line` (from `kept`, the number already held),
// the rest are dropped. Takes bytes[0, available) up to and including the
// next line feed, which is not kept. Every byte counts toward `room`, a CR
// or a tab as much as any other.
[[nodiscard]] ConsoleLineCut keep_console_line(const char* bytes, std::size_t available,
                                               char* line, std::size_t kept, std::size_t room);

}  // namespace textio
