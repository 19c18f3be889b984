#include "textio/run_time_errors.h"

#include <locale.h>

#include <cstdio>
#include <cstring>

#include "textio/console_hooks.h"
#include "textio/program_entry.h"

namespace textio {

namespace {

// The text layer's own messages, indexed by code - 10000.
constexpr std::string_view run_time_error_messages[] = {
    "File not open for read",
    "File not open for write",
    "File not found",
    "Record length negative or 0",
    "Buffer allocation failed",
    "Bad iolist specifier",
    "Error in format string",
    "Illegal repeat count",
    "Hollerith count exceeds remaining format string",
    "Format string missing opening (",
    "Format string has unmatched parens",
    "Format string has unmatched quotes",
    "Non-repeatable format descriptor",
    "Attempt to read past end of file",
    "Bad file specification",
    "Format group table overflow",
    "Illegal character in numeric input",
    "No record specified for direct access",
    "Maximum record number exceeded",
    "Illegal file type for namelist directed I/O",
    "Illegal input for namelist directed I/O",
    "Variable not present in current namelist",
    "Variable type or size does not match edit descriptor",
    "Illegal direct access record number",
    "Illegal use of internal file",
    "RECL= only valid for direct access files",
    "BLOCK= only valid for unformatted sequential files",
    "Unable to truncate file after rewind, backspace, or endfile",
    "Entire structures can only be read/written with unformatted I/O",
    "Negative unit specifiers are not permitted",
    "Specifications in OPEN statement must match currently open file",
    "Cannot implicitly open for direct access -- record length unknown",
    "Status 'NEW' specified for an existing file",
    "Command not allowed for unit type",
    "Console operation failed",
    "Bad specification for window",
    "Endian specifier not BIG_ENDIAN or LITTLE_ENDIAN",
    "Cannot ENDIAN convert entire structures",
    "Attempt to read past end of record",
    "Attempt to read past end of record in non-advancing I/O",
    "Illegal specifier for ADVANCE=",
    "Illegal specifier for DELIM=",
    "Illegal specifier for PAD=",
    "SIZE= specified with ADVANCE=YES",
    "EOR= specified with ADVANCE=YES",
    "Cannot DEALLOCATE disassociated pointer or unallocated array",
    "Cannot DEALLOCATE a portion of an original allocation",
    "An allocatable array has already been allocated",
    "Internal or unknown runtime library error",
    "Unknown data type passed to runtime library",
    "Illegal DIM argument to array intrinsic",
    "Size of SOURCE argument to RESHAPE smaller than SHAPE array",
    "SHAPE array for RESHAPE contains a negative value",
    "Unallocated or disassociated array passed to inquiry function",
    "The ncopies argument to REPEAT is negative",
    "The S argument to NEAREST is negative",
    "The ORDER argument to RESHARE is contains an illegal value",
    "Result of TRANSFER with no SIZE is smaller than source",
    "SHAPE array for RESHAPE is zero sized array",
    "VECTOR argument to UNPACK contains insufficient values",
    "Attempt to write a record longer than specified record length",
    "ADVANCE= specified for direct access or unformatted file",
    "NAMELIST name is longer than specified record length",
    "NAMELIST variable name exceeds maximum length",
    "PAD= specified for unformatted file",
    "NAMELIST input contains multiple strided arrays",
    "Expected & or $ as first character for NAMELIST input",
    "NAMELIST group does not match current input group",
    "Pointer or allocatable array not associated or allocated",
    "NAMELIST input contains negative array stride",
    "Runtime memory allocation fails",
};
static_assert(std::size(run_time_error_messages) == last_runtime_code - first_runtime_code + 1);

constexpr std::string_view statement_kind_names[] = {
    "REWIND", "BACKSPACE", "OPEN", "CLOSE", "INQUIRE", "READ", "WRITE", "ENDFILE",
};

bool is_runtime_code(std::int32_t code) {
  return code >= first_runtime_code && code <= last_runtime_code;
}

// The operating system's text for `code`, untranslated whatever the locale;
// null for a code it has no text for. strerrordesc_np came with glibc 2.32;
// elsewhere strerror_l in the C locale gives the same texts, and for an
// unknown code the same "Unknown error N" that error_message writes.
const char* system_error_text(std::int32_t code) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  return code >= 0 ? strerrordesc_np(code) : nullptr;
#else
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c_locale != locale_t{} ? strerror_l(code, c_locale) : nullptr;
#endif
}

// Sends "? " + text + "\n" (when `line_end`) as one piece.
void write_report_piece(std::string_view text, bool line_end) {
  char piece[160];
  std::size_t n = 0;
  piece[n++] = '?';
  piece[n++] = ' ';
  const std::size_t room = sizeof piece - n - 1;
  const std::size_t length = text.size() < room ? text.size() : room;
  std::memcpy(piece + n, text.data(), length);
  n += length;
  if (line_end) piece[n++] = '\n';
  console_hooks().write_text(piece, n, Stream::standard_error);
}

}  // namespace

std::string_view error_heading(std::int32_t code) {
  return is_runtime_code(code) ? "FORTRAN Runtime Error:" : "System Error:";
}

std::string_view error_message(std::int32_t code, char (&scratch)[32]) {
  if (is_runtime_code(code)) return run_time_error_messages[code - first_runtime_code];
  if (const char* text = system_error_text(code)) return text;
  const int n = std::snprintf(scratch, sizeof scratch, "Unknown error %d", static_cast<int>(code));
  return std::string_view(scratch, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string_view statement_kind_name(StatementKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < std::size(statement_kind_names) ? statement_kind_names[index] : "REWIND";
}

void report_error(std::int32_t code) {
  // Records written before the failure reach their files first.
  close_all_units();

  const StatementState& statement = statement_state();
  char scratch[32];
  write_report_piece(error_heading(code), true);
  write_report_piece(error_message(code, scratch), true);

  char kind[32];
  const std::string_view name = statement_kind_name(statement.kind);
  std::memcpy(kind, name.data(), name.size());
  std::memcpy(kind + name.size(), "(UNIT=", 6);
  write_report_piece(std::string_view(kind, name.size() + 6), false);

  char unit[32];
  int n = statement.designation.console
              ? std::snprintf(unit, sizeof unit, "*,...\n")
              : std::snprintf(unit, sizeof unit, "%d,...\n",
                              static_cast<int>(statement.designation.number));
  console_hooks().write_text(unit, static_cast<std::size_t>(n), Stream::standard_error);

  console_hooks().wait_for_close(-1);
  end_process(-1);
}

}  // namespace textio
