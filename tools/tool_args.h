// Command-line checks shared by the helper programs: --help (or -h) prints
// the usage on standard output; a missing, unknown or malformed argument is
// one line on standard error and exit code 1, never an abort and never a
// folder named after an option.
#pragma once

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "platform/dos_error.h"

namespace pelk::tools {

inline bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// An argument that looks like an option rather than a name or a number.
inline bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// A whole decimal number from `min` to `max`, or nothing.
inline std::optional<int> ParseNumber(const std::string& text, int min, int max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

// Writes "<program>: <problem> (usage: <usage>)" to standard error and
// returns exit code 1.
inline int Refuse(const char* program, const std::string& problem, const char* usage) {
  std::cerr << program << ": " << problem << " (usage: " << usage << ")\n";
  return 1;
}

// Runs `write` (a board or an installation written to a folder): 0 when it
// is done; a DOS error's report and its number, or one line and exit code 1
// for anything else, when it fails.
template <typename Write>
int RunWriter(const char* program, Write&& write) {
  try {
    write();
  } catch (const DosError& e) {
    std::cerr << e.Report() << "\n";
    return e.code();
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pelk::tools
