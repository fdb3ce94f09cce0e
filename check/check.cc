/*
 * Runs CHECK: parses the words after CHECK, then runs the checks on one Board in a fixed order.
 * Earlier checks record facts on the board, such as whether the configuration loaded and whether
 * the folders exist, and the later checks depend on them. The report gathers every finding and
 * gives the exit code.
 */
#include "check/check.h"

#include "check/checks.h"
#include "common/text.h"

namespace pelk {

bool IsCheckCommand(const std::vector<std::string>& args) {
  return !args.empty() && UpperCase(args[0]) == "CHECK";
}

int RunCheck(Context& ctx) {
  std::string suffix;
  CheckReport::Format format = CheckReport::Format::kText;
  // Starts at 1, because word 0 is CHECK itself. Options and the suffix may come in any order.
  for (size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& word = ctx.args[i];
    if (word == "--json") {
      format = CheckReport::Format::kJson;
    } else if (word.rfind("--", 0) == 0) {
      ctx.err << "CHECK: unknown option " << word << " (CHECK [suffix] [--json])\n";
      return 1;
    } else if (!suffix.empty()) {
      ctx.err << "CHECK: more than one configuration suffix (CHECK [suffix] [--json])\n";
      return 1;
    } else {
      suffix = word;
    }
  }
  if (suffix.empty()) suffix = "1";

  CheckReport report(ctx.out, format);
  Board board(ctx.fs, report);
  const bool with_config = CheckConfiguration(board, suffix);
  CheckJournal(board);
  if (with_config) {
    // Users and conferences are read only when the main folder exists. The journal and the
    // leftovers are looked at even without a configuration.
    if (board.main_dir_ok) {
      CheckUsers(board);
      CheckConferences(board);
    }
    CheckConferenceList(board);
    CheckFileAreas(board);
    CheckNodeFiles(board);
  }
  CheckLeftovers(board, with_config);
  report.Finish();
  return report.problems() > 0 ? kExitCheckProblems : 0;
}

}  // namespace pelk
