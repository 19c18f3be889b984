#include "textio/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(F_OFD_SETLKW)
#include <sys/file.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "textio/line_to_record.h"
#include "textio/program_entry.h"
#include "textio/run_time_errors.h"

namespace textio {

namespace {

// Reserved numbers of the console units: below -1, so no caller can name them.
constexpr std::int32_t console_input_number = -5;
constexpr std::int32_t console_output_number = -6;
constexpr std::int32_t console_error_number = -7;

struct UnitTable {
  Unit* head = nullptr;
  Unit* tail = nullptr;
};

UnitTable unit_table;
StatementState state;
RecordBuffer record_storage;

// A new Unit, or nullptr when memory cannot be had. Units live in plain
// heap blocks, like every buffer of this layer, and go back with free_unit.
Unit* new_unit() {
  void* storage = std::malloc(sizeof(Unit));
  return storage != nullptr ? new (storage) Unit : nullptr;
}

static_assert(std::is_trivially_destructible_v<Unit>);
void free_unit(Unit* unit) { std::free(unit); }

void append_unit(Unit* unit) {
  unit->next = nullptr;
  if (unit_table.tail == nullptr) {
    unit_table.head = unit;
  } else {
    unit_table.tail->next = unit;
  }
  unit_table.tail = unit;
}

void remove_unit(Unit* unit) {
  Unit* previous = nullptr;
  for (Unit* u = unit_table.head; u != nullptr; previous = u, u = u->next) {
    if (u != unit) continue;
    if (previous == nullptr) {
      unit_table.head = u->next;
    } else {
      previous->next = u->next;
    }
    if (unit_table.tail == u) unit_table.tail = previous;
    break;
  }
  if (state.unit == unit) state.unit = nullptr;
  std::free(unit->name);
  std::free(unit->buffer);
  free_unit(unit);
}

Unit* create_console_unit(std::int32_t number, Stream stream, Direction direction) {
  Unit* unit = new_unit();
  char* buffer = unit != nullptr ? static_cast<char*>(std::malloc(console_block_size)) : nullptr;
  if (buffer == nullptr) {
    free_unit(unit);
    report_error(error_buffer_allocation);
  }
  unit->number = number;
  unit->stream = stream;
  unit->direction = direction;
  unit->buffer = buffer;
  unit->capacity = console_block_size;
  unit->is_console = true;
  unit->flush_each_record = true;
  unit->record_length_limit = default_record_length_limit;
  unit->tab_size = tab_size_from(std::getenv("TABSIZE"));
  append_unit(unit);
  return unit;
}

Unit& console_unit_for(std::int32_t number) {
  Unit* unit = lookup_unit(number);
  if (unit != nullptr) return *unit;
  if (number == console_error_number) {
    return *create_console_unit(console_error_number, Stream::standard_error, Direction::write);
  }
  // The input and output units come into being together, the input first.
  Unit* input = create_console_unit(console_input_number, Stream::standard_input, Direction::read);
  Unit* output =
      create_console_unit(console_output_number, Stream::standard_output, Direction::write);
  return number == console_input_number ? *input : *output;
}

// The error of the last failed call, never 0.
std::int32_t last_system_error() { return errno != 0 ? errno : EIO; }

constexpr int standard_error_descriptor = 2;

// `fd` moved to the lowest free descriptor above the standard streams, so
// that a record meant for a closed standard stream can never reach a file;
// -1 with errno when it cannot be moved. The old descriptor is closed.
int moved_above_standard_streams(int fd) {
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, standard_error_descriptor + 1);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

// Waits for an exclusive lock on the whole file, held by the open file
// itself until it is closed; 0, or -1 with errno.
int wait_for_exclusive_lock(int fd) {
#if defined(F_OFD_SETLKW)
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // up to any length the file may reach
  return ::fcntl(fd, F_OFD_SETLKW, &whole);
#else
  return ::flock(fd, LOCK_EX);
#endif
}

// Locks a file the unit writes, so that runs in one folder write it one
// after the other; false with errno when the lock is refused. Where the file
// system offers no locks (EINVAL: a kernel without open-file locks), the run
// goes on without one.
bool lock_for_writing(int fd) {
  while (wait_for_exclusive_lock(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL;
  }
  return true;
}

// Writes `length` bytes at the file position; false with errno on failure.
bool write_block(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to `capacity` bytes at the file position; -1 with errno on failure.
ssize_t read_block(int fd, char* bytes, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(fd, bytes, capacity);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Fills the unit's block buffer with its next bytes; false at the end of
// the input.
bool refill(Unit& unit) {
  std::int32_t obtained;
  if (unit.is_console) {
    obtained = console_hooks().read_line(unit.buffer, unit.capacity);
    if (obtained < 0) obtained = 0;
  } else {
    const ssize_t n = read_block(unit.fd, unit.buffer, static_cast<std::size_t>(unit.capacity));
    if (n < 0) {
      // A refused read delivers nothing; it is reported as the system said.
      const std::int32_t failure = last_system_error();
      unit.fill = 0;
      unit.position = 0;
      report_error(failure);
    }
    obtained = static_cast<std::int32_t>(n);
  }
  unit.fill = obtained;
  unit.position = 0;
  if (obtained > 0) ++unit.block_index;
  return obtained > 0;
}

// Cuts the file where the unit's next block goes, when it is longer: an
// older file keeps no bytes past the new ones. 0, or the error of the cut.
std::int32_t cut_at_block(const Unit& unit) {
  const std::uint64_t start =
      static_cast<std::uint64_t>(unit.block_index) * static_cast<std::uint64_t>(unit.capacity);
  struct stat info {};
  if (::fstat(unit.fd, &info) != 0) return last_system_error();
  if (static_cast<std::uint64_t>(info.st_size) > start &&
      ::ftruncate(unit.fd, static_cast<off_t>(start)) != 0) {
    return last_system_error();
  }
  return 0;
}

// Writes one block, `fill` bytes from `bytes`, to the unit's file or console,
// and settles the unit as every flush does; the block is dropped whatever
// happened. The first block replaces an older file: the file is cut before
// the block is written, so that after any failure it holds either its old
// bytes untouched (the cut failed) or the start of the new ones.
void write_unit_block(Unit& unit, const char* bytes, std::int32_t fill) {
  errno = 0;
  std::int32_t failure = 0;
  if (unit.truncate_pending) {
    unit.truncate_pending = false;
    failure = cut_at_block(unit);
  }
  if (failure == 0) {
    const bool written =
        unit.is_console
            ? console_hooks().write_text(bytes, static_cast<std::size_t>(fill), unit.stream) != 0
            : write_block(unit.fd, bytes, static_cast<std::size_t>(fill));
    if (!written) failure = last_system_error();
  }
  unit.fill = 0;
  unit.position = 0;
  unit.dirty = false;
  ++unit.block_index;
  if (failure != 0) report_error(failure);
}

// Moves bytes of a record into the unit's block buffer, flushing it whenever
// it is full and bytes remain. A whole block of a long record goes to the
// file straight from the record: the same bytes in the same block, without
// the copy.
void move_into_unit(Unit& unit, const char* bytes, std::size_t remaining) {
  while (remaining > 0) {
    if (unit.position == unit.capacity) flush_unit(unit);
    if (unit.position == 0 && !unit.is_console &&
        remaining >= static_cast<std::size_t>(unit.capacity)) {
      write_unit_block(unit, bytes, unit.capacity);
      bytes += unit.capacity;
      remaining -= static_cast<std::size_t>(unit.capacity);
      continue;
    }
    const std::size_t room = static_cast<std::size_t>(unit.capacity - unit.position);
    const std::size_t n = remaining < room ? remaining : room;
    std::memcpy(unit.buffer + unit.position, bytes, n);
    unit.position += static_cast<std::int32_t>(n);
    if (unit.position > unit.fill) unit.fill = unit.position;
    unit.dirty = true;
    bytes += n;
    remaining -= n;
  }
}

}  // namespace

StatementState& statement_state() { return state; }

void begin_statement(StatementKind kind, UnitDesignation designation) {
  state.kind = kind;
  state.designation = designation;
}

void end_statement() { state.kind = StatementKind::rewind; }

std::size_t grown_capacity(std::size_t current, std::size_t needed) {
  if (needed <= current) return current;
  const std::size_t missing = needed - current;
  std::size_t steps = missing / record_growth_step + (missing % record_growth_step != 0);
  // A large buffer takes as many steps at once as it already holds, so that
  // a record of any length is gathered in linear time.
  const std::size_t held = current / record_growth_step;
  if (steps < held) steps = held;
  if (steps > (SIZE_MAX - current) / record_growth_step) {
    steps = missing / record_growth_step + (missing % record_growth_step != 0);
    if (steps > (SIZE_MAX - current) / record_growth_step) return 0;
  }
  return current + steps * record_growth_step;
}

RecordBuffer& record_buffer() {
  if (state.record == nullptr) {
    char* data = static_cast<char*>(std::malloc(record_initial_capacity));
    if (data == nullptr) report_error(error_buffer_allocation);
    record_storage = RecordBuffer{data, record_initial_capacity, 0, 0};
    state.record = &record_storage;
  }
  return *state.record;
}

void reserve_record(std::size_t needed) {
  RecordBuffer& record = record_buffer();
  if (needed <= record.capacity) return;
  const std::size_t capacity = grown_capacity(record.capacity, needed);
  char* data = capacity != 0 ? static_cast<char*>(std::realloc(record.data, capacity)) : nullptr;
  if (data == nullptr) report_error(error_buffer_allocation);
  record.data = data;
  record.capacity = capacity;
}

std::int32_t tab_size_from(const char* value) {
  if (value == nullptr) return default_tab_size;
  const std::size_t length = std::strlen(value);
  if (length == 0 || length > 19) return default_tab_size;
  std::size_t i = 0;
  bool negative = false;
  if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
  std::int64_t magnitude = 0;
  for (; i < length && value[i] >= '0' && value[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (value[i] - '0');
    if (magnitude > 2147483647) return default_tab_size;  // stays below 10^11
  }
  if (negative || magnitude < 1) return default_tab_size;
  return static_cast<std::int32_t>(magnitude);
}

Unit* lookup_unit(std::int32_t number) {
  for (Unit* u = unit_table.head; u != nullptr; u = u->next) {
    if (u->number == number) return u;
  }
  return nullptr;
}

void open_unit(std::int32_t number, const char* name, std::size_t length, Direction use) {
  console_hooks().poll_events();
  begin_statement(StatementKind::open, unit_number(number));
  record_buffer();
  if (number < -1) report_error(error_negative_unit);
  // Opening a number that is already connected would lose track of its file.
  if (lookup_unit(number) != nullptr) report_error(error_already_connected);

  const std::string_view file_name = name_without_blanks(name, length);
  if (file_name.empty()) report_error(error_bad_file_specification);

  Unit* unit = new_unit();
  char* stored = unit != nullptr ? static_cast<char*>(std::malloc(file_name.size() + 1)) : nullptr;
  if (stored == nullptr) {
    free_unit(unit);
    report_error(error_buffer_allocation);
  }
  std::memcpy(stored, file_name.data(), file_name.size());
  stored[file_name.size()] = '\0';  // the system sees the name up to its first NUL
  unit->number = number;
  unit->name = stored;
  unit->direction = Direction::read_write;
  append_unit(unit);

  // A name that cannot be looked up counts as new. It is created if missing,
  // but never emptied: an existing file keeps its bytes until the first
  // flush. The test opens nothing, so that a FIFO is opened once, and only
  // in the direction its unit is used.
  struct stat named {};
  const bool exists = ::stat(stored, &named) == 0;
  int flags = O_RDWR | O_CLOEXEC;
  if (!exists) flags |= O_CREAT;
  if (exists && S_ISFIFO(named.st_mode)) {
    unit->direction = use;
    flags = O_CLOEXEC | (use == Direction::read    ? O_RDONLY
                         : use == Direction::write ? O_WRONLY
                                                   : O_RDWR);
  }

  unit->record_length_limit = default_record_length_limit;
  unit->capacity = file_block_size;
  int fd;
  do {
    fd = ::open(stored, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && fd <= standard_error_descriptor) fd = moved_above_standard_streams(fd);
  unit->tab_size = tab_size_from(std::getenv("TABSIZE"));

  std::int32_t failure = 0;
  struct stat info {};
  if (fd < 0) {
    failure = last_system_error();
  } else if (::fstat(fd, &info) != 0) {
    failure = last_system_error();
  } else if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) >= file_size_refused) {
    failure = EFBIG;
  } else if (S_ISREG(info.st_mode) && use != Direction::read && !lock_for_writing(fd)) {
    failure = last_system_error();
  }
  if (failure != 0) {
    if (fd >= 0) ::close(fd);
    remove_unit(unit);
    report_error(failure);
  }
  unit->fd = fd;
  // A character device or a FIFO has no size to test and nothing to cut; it
  // takes every record as it is written.
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
    unit->flush_each_record = true;
  } else {
    unit->truncate_pending = true;
  }

  unit->buffer = static_cast<char*>(std::malloc(file_block_size + block_slack));
  if (unit->buffer == nullptr) {
    ::close(fd);
    remove_unit(unit);
    report_error(error_buffer_allocation);
  }
  end_statement();
}

void close_unit(std::int32_t number) {
  console_hooks().poll_events();
  begin_statement(StatementKind::close, unit_number(number));
  Unit* unit = lookup_unit(number);
  if (unit == nullptr || unit->is_console) {
    end_statement();
    return;
  }
  if (unit->dirty) flush_unit(*unit);
  const int result = ::close(unit->fd);
  const std::int32_t failure = result != 0 && errno != EINTR ? last_system_error() : 0;
  unit->fd = -1;
  remove_unit(unit);
  if (failure != 0) report_error(failure);
  end_statement();
}

void stop_run(std::string_view message) {
  const ConsoleHooks& hooks = console_hooks();
  if (message.empty()) {
    hooks.write_text(" STOP", 5, Stream::standard_error);
  } else {
    hooks.write_text(" STOP ", 6, Stream::standard_error);
    hooks.write_text(message.data(), message.size(), Stream::standard_error);
  }
  hooks.write_text("\n", 1, Stream::standard_error);
  close_all_units();
  hooks.wait_for_close(0);
  end_process(0);
}

Unit& find_unit(UnitDesignation designation, Direction wanted) {
  Unit* unit = nullptr;
  const std::int32_t number = designation.number;
  if (designation.console || number == 9) {
    unit = &console_unit_for(wanted == Direction::read ? console_input_number
                                                       : console_output_number);
  } else if (number == 5) {
    unit = &console_unit_for(console_input_number);
  } else if (number == 6) {
    unit = &console_unit_for(console_output_number);
  } else if (number == 0) {
    unit = &console_unit_for(console_error_number);
  } else if (number < -1) {
    report_error(error_negative_unit);
  } else {
    unit = lookup_unit(number);
  }
  // A number never connected is refused like a unit without that direction.
  if (wanted == Direction::read && (unit == nullptr || unit->direction == Direction::write)) {
    report_error(error_not_open_for_read);
  }
  if (wanted == Direction::write && (unit == nullptr || unit->direction == Direction::read)) {
    report_error(error_not_open_for_write);
  }
  state.unit = unit;
  return *unit;
}

void read_record(Unit& unit) {
  RecordBuffer& record = record_buffer();
  record.length = 0;
  record.position = 0;
  for (;;) {
    if (unit.position == unit.fill && !refill(unit)) {
      report_error(error_read_past_end);
    }
    const LineScan scan =
        append_line_bytes(record, unit.buffer + unit.position,
                          static_cast<std::size_t>(unit.fill - unit.position), unit.tab_size);
    unit.position += static_cast<std::int32_t>(scan.consumed);
    if (scan.line_ended) return;
    if (scan.needed != 0) reserve_record(scan.needed);
  }
}

void write_record(Unit& unit) {
  RecordBuffer& record = record_buffer();
  if (record.length > static_cast<std::size_t>(unit.record_length_limit)) {
    report_error(error_record_too_long);
  }
  reserve_record(record.length + 2);
  record.data[record.length] = '\r';
  record.data[record.length + 1] = '\n';
  move_into_unit(unit, record.data, record.length + 2);
  if (unit.flush_each_record) flush_unit(unit);
  record.length = 0;
  record.position = 0;
}

void write_record_part(Unit& unit) {
  RecordBuffer& record = record_buffer();
  move_into_unit(unit, record.data, record.length);
  record.length = 0;
  record.position = 0;
}

void flush_unit(Unit& unit) { write_unit_block(unit, unit.buffer, unit.fill); }

BlockRoom block_room(Unit& unit) {
  if (unit.position == unit.capacity) flush_unit(unit);
  return {unit.buffer + unit.position, static_cast<std::size_t>(unit.capacity - unit.position)};
}

void advance_block(Unit& unit, std::size_t placed) {
  const std::size_t end = static_cast<std::size_t>(unit.position) + placed;
  const auto capacity = static_cast<std::size_t>(unit.capacity);
  unit.position = static_cast<std::int32_t>(end < capacity ? end : capacity);
  if (unit.position > unit.fill) unit.fill = unit.position;
  unit.dirty = unit.fill > 0;
  if (end < capacity) return;
  flush_unit(unit);
  const std::size_t past = end - capacity;
  std::memmove(unit.buffer, unit.buffer + capacity, past);
  unit.position = static_cast<std::int32_t>(past);
  unit.fill = unit.position;
  unit.dirty = past > 0;
}

void close_all_units() {
  for (Unit* u = unit_table.head; u != nullptr; u = u->next) {
    if (u->is_console) continue;
    if (u->dirty) flush_unit(*u);
    if (u->fd >= 0) ::close(u->fd);
    u->fd = -1;
  }
  while (unit_table.head != nullptr) remove_unit(unit_table.head);
  if (state.record != nullptr) {
    std::free(record_storage.data);
    record_storage = RecordBuffer{};
    state.record = nullptr;
  }
  state.unit = nullptr;
}

}  // namespace textio
