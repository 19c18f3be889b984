#include "tools/run/unit_file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/run_time_errors.h"
#include "textio/units.h"

namespace tools {

namespace {

std::int32_t last_error() { return errno != 0 ? errno : EIO; }

// The folder a name is created in.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

}  // namespace

UnitFileAccess examine_unit_file(const char (&field)[analysis::data_file_name_length]) {
  UnitFileAccess access;
  const auto fail = [&](std::int32_t code) {
    access.outcome = UnitFileAccess::Outcome::fails;
    access.code = code;
    return access;
  };
  const std::string_view name = textio::name_without_blanks(field, sizeof field);
  if (name.empty()) return fail(textio::error_bad_file_specification);
  access.name.assign(name);
  access.name.resize(std::strlen(access.name.c_str()));  // the system sees it up to a NUL
  if (access.name.empty()) return fail(ENOENT);

  struct stat info {};
  if (::stat(access.name.c_str(), &info) == 0) {
    access.exists = true;
    if (S_ISDIR(info.st_mode)) {
      access.is_directory = true;
      return fail(EISDIR);
    }
    // A FIFO is opened for reading only, any other file for reading and
    // writing, which needs both permissions.
    access.is_fifo = S_ISFIFO(info.st_mode);
    access.is_device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
    if (::access(access.name.c_str(), access.is_fifo ? R_OK : R_OK | W_OK) != 0) {
      return fail(last_error());
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) >= textio::file_size_refused) {
      return fail(EFBIG);
    }
    return access;
  }
  if (errno != ENOENT) return fail(last_error());
  // No such file: created empty, when its folder exists and may be written.
  const std::string folder = folder_of(access.name);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return fail(last_error());
  access.outcome = UnitFileAccess::Outcome::created;
  return access;
}

}  // namespace tools
