#pragma once
// Units, files and records: unit numbers bound to files or to the console,
// whole records moved through block buffers, and the end of a run.
//
// Every operation here returns only on success; a failure calls
// report_error, which ends the run.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/console_hooks.h"

namespace textio {

// The statement in progress; a run-time error report names it.
enum class StatementKind : std::int32_t {
  rewind = 0,  // also the kind every statement leaves behind
  backspace = 1,
  open = 2,
  close = 3,
  inquire = 4,
  read = 5,
  write = 6,
  endfile = 7,
};

// How a statement names its unit: the console unit, or a unit number.
struct UnitDesignation {
  bool console = true;
  std::int32_t number = 0;
};
inline constexpr UnitDesignation console_unit{true, 0};
constexpr UnitDesignation unit_number(std::int32_t number) { return {false, number}; }

enum class Direction { read, write, read_write };

inline constexpr std::int32_t file_block_size = 8192;
inline constexpr std::int32_t console_block_size = 256;
inline constexpr std::size_t record_growth_step = 8192;
inline constexpr std::size_t record_initial_capacity = 1024;
inline constexpr std::int32_t default_record_length_limit = 2147483647;
inline constexpr std::int32_t default_tab_size = 8;

// One connection: a file opened by open_unit, or a console unit.
struct Unit {
  std::int32_t number = 0;
  char* name = nullptr;  // zero-terminated, files only
  int fd = -1;           // the open file; -1 for a console unit
  Stream stream = Stream::none;  // the console units' stream
  Direction direction = Direction::read_write;
  char* buffer = nullptr;  // the block buffer
  std::int32_t capacity = 0;
  std::int32_t fill = 0;
  std::int32_t position = 0;
  std::int32_t block_index = 0;
  std::int32_t record_length_limit = default_record_length_limit;
  std::int32_t tab_size = default_tab_size;
  bool is_console = false;
  bool flush_each_record = false;
  bool truncate_pending = false;
  bool dirty = false;
  // No record count, last error, read-filled, end-of-file or pad state is
  // kept: nothing reads them, since every unit pads and a failure or the end
  // of the input ends the run at once.
  Unit* next = nullptr;
};

// The current record of the statement in progress, without its line end.
// While a record is written, `length` is the highest position reached.
struct RecordBuffer {
  char* data = nullptr;
  std::size_t capacity = 0;
  std::size_t length = 0;
  std::size_t position = 0;
};

// One for the whole process: statements never overlap.
struct StatementState {
  StatementKind kind = StatementKind::rewind;
  UnitDesignation designation = console_unit;
  Unit* unit = nullptr;
  RecordBuffer* record = nullptr;  // created by the first statement needing it
};

StatementState& statement_state();

// Begins a statement: sets its kind and designation (no hook is called).
void begin_statement(StatementKind kind, UnitDesignation designation);
// Ends a statement: the kind returns to 0, the designation stays.
void end_statement();

// The RecordBuffer, created with room for 1024 bytes at first use (10004).
RecordBuffer& record_buffer();
// Makes room for at least `needed` bytes in steps of 8192 (10004).
void reserve_record(std::size_t needed);
// Pure growth step: the capacity `current` grown by whole steps of 8192 until
// it holds `needed`, and by at least as many steps as it already holds (so
// growth is geometric); 0 when that size cannot be represented.
[[nodiscard]] std::size_t grown_capacity(std::size_t current, std::size_t needed);

// Tab stop distance for a TABSIZE value (nullptr when unset): 8 unless the
// value is 1 to 19 characters whose leading integer (optional sign, digits)
// lies in 1..2147483647.
[[nodiscard]] std::int32_t tab_size_from(const char* value);

// A regular file of this size or more is refused when a unit is connected
// (EFBIG): a unit's positions are 32-bit.
inline constexpr std::uint64_t file_size_refused = std::uint64_t{1} << 32;

// The characters of a file name field without the blanks around it (other
// characters stay as they are); empty when the field holds only blanks. The
// system sees the name up to its first NUL.
[[nodiscard]] constexpr std::string_view name_without_blanks(const char* name, std::size_t length) {
  std::size_t first = 0;
  std::size_t last = length;
  while (first < last && name[first] == ' ') ++first;
  while (last > first && name[last - 1] == ' ') --last;
  return {name + first, last - first};
}

// Connects `number` to the file named by `name` (blanks around it dropped),
// creating it empty when it does not exist. `use` is how the caller will use
// the unit. A regular file or a device is opened for reading and writing
// whatever `use` says; a FIFO (or a pipe named by /dev/fd/N) only in the
// direction of `use`, so that its reader sees the end of the data and its
// writer waits for its reader. A regular file that the unit may write is
// locked exclusively for as long as the unit is connected: a second run
// waits here until the first has closed it (a file system without locks
// lets the run go on without one). The file's descriptor is never one of
// the standard streams 0 to 2.
void open_unit(std::int32_t number, const char* name, std::size_t length,
               Direction use = Direction::read_write);
// Flushes and closes a connected unit, keeping its file; an unconnected
// number is left alone.
void close_unit(std::int32_t number);
// Writes the stop record, closes every file unit, holds the console open and
// ends the process with exit status 0.
[[noreturn]] void stop_run(std::string_view message);

// The unit for a designation, creating the console units on first use;
// raises 10000 or 10001 when the unit does not allow the direction wanted.
Unit& find_unit(UnitDesignation designation, Direction wanted);
// Replaces the RecordBuffer's contents by the unit's next record (10013 at
// the end of the input).
void read_record(Unit& unit);
// Appends CR LF to the RecordBuffer's record, moves it into the unit's block
// buffer and empties the RecordBuffer.
void write_record(Unit& unit);
// Moves the RecordBuffer's characters into the unit as the first part of a
// record still being written: no line end, no record counted. The record's
// bytes reach the file in the same blocks as if it had been written whole;
// the writer uses this for long records on files, so that a record of any
// length needs no more than a small buffer.
void write_record_part(Unit& unit);
// Writes the block buffer's valid bytes to the file or to the console.
void flush_unit(Unit& unit);

// A writer may also place a record's bytes straight into a file unit's
// block: block_room says where the next byte goes and how much room is left
// in the block (a full block is written first); up to block_slack bytes more
// may be placed past the block's end. advance_block then counts the bytes
// placed: a block they fill goes to the file, in its place in the sequence
// of blocks as move_into_unit would have written it, and the bytes past its
// end begin the next block.
inline constexpr std::size_t block_slack = 256;
struct BlockRoom {
  char* at;
  std::size_t room;
};
[[nodiscard]] BlockRoom block_room(Unit& unit);
void advance_block(Unit& unit, std::size_t placed);
// Flushes and closes every file unit, releases every unit and the
// RecordBuffer. Used at the end of every run. A failed close is ignored; a
// failed flush reports through report_error, whose own close_all_units closes
// the remaining units without writing the failed block again.
void close_all_units();

// Looks a number up among the connected units (nullptr when not connected).
Unit* lookup_unit(std::int32_t number);

}  // namespace textio
