/*
 * Turns DOS error numbers into short text and builds the single report line that a DosError
 * carries.
 */
#include "platform/dos_error.h"

#include <cstdio>

namespace pelk {

std::string DosErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInvalidHandle: return "invalid file handle";
    case kInvalidData: return "invalid data";
    case kSeekError: return "seek error";
    case kGeneralFailure: return "general failure";
    case kSharingViolation: return "sharing violation";
    case kReadPastEnd: return "read past end of file";
    case kWriteFault: return "write failed (disk full?)";
    case kInvalidFloatingPoint: return "number out of range";
    // Unlisted numbers fall back to the generic text.
    default: return "I/O error";
  }
}

static std::string Compose(int code, const std::string& operation,
                           const std::string& path, const std::string& detail) {
  char number[16];
  // Pads to three digits: 5 gives "005", 207 stays "207"; 16 bytes hold any int.
  std::snprintf(number, sizeof number, "%03d", code);
  std::string line = "Runtime error ";
  line += number;
  line += ": ";
  line += operation;
  // An empty path drops the path and its space: code 101, operation "write", no path gives
  // "Runtime error 101: write: write failed (disk full?)".
  if (!path.empty()) {
    line += " ";
    line += path;
  }
  line += ": ";
  line += DosErrorText(code);
  if (!detail.empty()) {
    line += " (";
    line += detail;
    line += ")";
  }
  return line;
}

// The base class is built before the members, so Compose reads the strings before they are moved
// from. Hints added later do not change what().
DosError::DosError(int code, std::string operation, std::string path,
                   std::string detail)
    : std::runtime_error(Compose(code, operation, path, detail)),
      code_(code),
      operation_(std::move(operation)),
      path_(std::move(path)),
      detail_(std::move(detail)) {}

std::string DosError::Report() const { return what(); }

}  // namespace pelk
