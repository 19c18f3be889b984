#pragma once
// Run-time errors: the one way a failed run ends.

#include <cstdint>
#include <string_view>

#include "textio/units.h"

namespace textio {

// A code with the statement state at the moment of the failure.
struct RunTimeError {
  std::int32_t code = 0;
  StatementKind kind = StatementKind::rewind;
  UnitDesignation designation = console_unit;
};

inline constexpr std::int32_t first_runtime_code = 10000;
inline constexpr std::int32_t last_runtime_code = 10070;

// Text layer codes raised by this system.
inline constexpr std::int32_t error_not_open_for_read = 10000;
inline constexpr std::int32_t error_not_open_for_write = 10001;
inline constexpr std::int32_t error_buffer_allocation = 10004;
inline constexpr std::int32_t error_read_past_end = 10013;
inline constexpr std::int32_t error_bad_file_specification = 10014;
inline constexpr std::int32_t error_illegal_numeric_character = 10016;
inline constexpr std::int32_t error_negative_unit = 10029;
inline constexpr std::int32_t error_already_connected = 10030;
inline constexpr std::int32_t error_record_too_long = 10060;

// "FORTRAN Runtime Error:" for codes 10000 to 10070, "System Error:" else.
[[nodiscard]] std::string_view error_heading(std::int32_t code);
// The text of a code: the layer's own table for 10000 to 10070, otherwise
// this platform's C-locale text for the errno value ("Unknown error N" when
// it has none). `scratch` holds the text when it has to be composed.
[[nodiscard]] std::string_view error_message(std::int32_t code, char (&scratch)[32]);
// The name of a statement kind ("REWIND", "OPEN", "READ", ...).
[[nodiscard]] std::string_view statement_kind_name(StatementKind kind);

// Closes the files, writes the three-line report on standard error, holds
// the console open and ends the process with exit status -1.
[[noreturn]] void report_error(std::int32_t code);

}  // namespace textio
