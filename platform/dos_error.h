// Errors of the program. A failed file operation travels as a DosError that
// carries the DOS error number the sysop's tools know (2 file not found,
// 3 path not found, 5 access denied, 100 read past the end, 101 write fault),
// the operation and the DOS path; main() catches it once, prints the
// "Runtime error NNN" line and exits with the number. A command that ends the
// program on purpose with its own message and exit code throws ProgramExit
// after printing the message.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace pelk {

enum DosErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidData = 13,
  kSeekError = 25,
  kGeneralFailure = 31,
  kSharingViolation = 32,
  kReadPastEnd = 100,
  kWriteFault = 101,
  kInvalidFloatingPoint = 207,
};

// Short English text for a DOS error number ("file not found").
std::string DosErrorText(int code);

class DosError : public std::runtime_error {
 public:
  // `detail` is an optional explanation appended to the report (for example
  // which environment variable maps a drive).
  DosError(int code, std::string operation, std::string path,
           std::string detail = "");

  int code() const { return code_; }
  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  const std::string& detail() const { return detail_; }

  // The report line without line break:
  // "Runtime error 002: open MAIN\users.dat: file not found".
  std::string Report() const;

  // Lines for the person at the keyboard on what went wrong and what to do
  // next, added on the error's way up by whoever knows more; they go to
  // standard error after the report, which stays as it is.
  const std::vector<std::string>& hints() const { return hints_; }
  void AddHint(std::string line) { hints_.push_back(std::move(line)); }

 private:
  int code_;
  std::string operation_;
  std::string path_;
  std::string detail_;
  std::vector<std::string> hints_;
};

// Ends the program with an exit code; the message has already been written.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int exit_code) : exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }
  const char* what() const noexcept override { return "program exit"; }

 private:
  int exit_code_;
};

}  // namespace pelk
