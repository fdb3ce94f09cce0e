/*
 * Runs the CHECK command in-process on a host folder, with a console opener that yields none.
 * Returns the output without its final summary line, followed by any standard-error text.
 */
#include "tests/support/board_check.h"

#include <sstream>

#include "app/startup.h"
#include "platform/host_file_system.h"

namespace pelk::testing {

std::string CheckBoard(const std::string& host_dir, const std::string& suffix) {
  HostFileSystem fs(host_dir);
  std::ostringstream out, err;
  const int code = RunProgram(
      {"CHECK", suffix}, fs, out, [] { return std::unique_ptr<Console>(); }, err);
  std::string text = out.str();
  // Everything before the summary, which is the last line.
  size_t summary = text.rfind('\n', text.empty() ? 0 : text.size() - 2);
  // The search starts before the summary's own closing newline, so it finds the newline ending the
  // line before it. "a\nsum\n" keeps "a\n". A lone summary line finds nothing and gives "".
  std::string findings = summary == std::string::npos ? "" : text.substr(0, summary + 1);
  // A failing exit with no finding lines still returns non-empty text.
  if (code != 0 && findings.empty()) findings = "exit code " + std::to_string(code) + "\n" + text;
  return findings + err.str();
}

}  // namespace pelk::testing
