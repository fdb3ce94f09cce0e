#include "app/startup.h"

#include <streambuf>

#include "app/recovery.h"
#include "check/check.h"
#include "common/board_lock.h"
#include "common/node_startup.h"
#include "common/pending_update.h"
#include "common/text.h"
#include "convert/pt2p.h"
#include "platform/dos_error.h"
#include "reorder/reorder.h"
#include "upgrade/pupdate.h"

namespace pelk {

const char* const kVersion = PELK_VERSION;

namespace {

// Passes everything on to another stream buffer and remembers whether the
// last character was a line break, so that a run-time error report that
// follows progress characters still starts a line of its own.
class LineTrackingBuf : public std::streambuf {
 public:
  explicit LineTrackingBuf(std::streambuf* target) : target_(target) {}
  bool at_line_start() const { return at_line_start_; }

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    at_line_start_ = traits_type::to_char_type(ch) == '\n';
    return target_->sputc(traits_type::to_char_type(ch));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n > 0) at_line_start_ = s[n - 1] == '\n';
    return target_->sputn(s, n);
  }
  int sync() override { return target_->pubsync(); }

 private:
  std::streambuf* target_;
  bool at_line_start_ = true;
};

// Words of our own that ask for the usage screen; the first parameter is
// upper-cased before it is compared.
bool IsHelpWord(const std::string& p) {
  return p == "--HELP" || p == "-H" || p == "HELP" || p == "/?";
}

// After "File "PELKCFG.*" not found!": which file was looked for and where,
// and what the folder holds instead. A hint never changes how the run ends,
// so a failure while looking is passed over.
void ExplainMissingConfig(Context& ctx) {
  std::string name = "pelkcfg." + ctx.ConfigSuffix;
  try {
    std::string folder = ctx.fs.HostPath("");
    if (ctx.fs.Exists(name)) {
      ctx.err << name << " in " << folder
              << " cannot be opened for reading and writing (read-only, or not a file).\n";
      return;
    }
    ctx.err << "There is no " << name << " in " << folder << " (the current folder).\n";
    std::vector<std::string> found = ctx.fs.Find("", "pelkcfg.*");
    if (found.empty()) {
      ctx.err << "Run pelkutls in the folder that holds the node's configuration files.\n";
      return;
    }
    std::string list;
    for (size_t i = 0; i < found.size() && i < 4; ++i) list += (i ? ", " : "") + found[i];
    if (found.size() > 4) list += " and " + std::to_string(found.size() - 4) + " more";
    ctx.err << "It holds " << list
            << "; the node start-up form takes the suffix: pelkutls 1 2 reads pelkcfg.2.\n";
  } catch (const DosError&) {
  }
}

// One run at a time changes the board; an update that a crash or kill cut
// short is finished first.
bool LockBoardAndFinish(Context& ctx) {
  ctx.board_lock = LockBoard(ctx.fs, ctx.err, ctx.lock_wait_seconds);
  return FinishInterruptedUpdate(ctx).has_value();
}

}  // namespace

void WriteUsage(std::ostream& out) {
  out << "\n"
      << "PELKUTLS/D v0.29    (c) the PELK maintainers, free software\n"
      << "\n"
      << "Usage: PELKUTLS [command]\n"
      << "\n"
      << "PELKUTLS PT2P              Convert TAVI 9.5 - 9.9b's files to PELK\n"
      << "PELKUTLS PCORDER           Rearrange conference order (CGA/EGA/VGA only)\n"
      << "PELKUTLS PFORDER           Rearrange filearea order (CGA/EGA/VGA only)\n"
      << "PELKUTLS PUPDATE           Update old files for new PELK\n";
  out.flush();
}

void WriteUsageAdditions(std::ostream& out) {
  out << "PELKUTLS 0-4 [suffix]      Node housekeeping with pelkcfg.<suffix> (default 1)\n"
      << "PELKUTLS CHECK [suffix]    Check the whole board, changing nothing\n"
      << "\n"
      << "Options (anywhere after the command, in any letter case):\n"
      << "  PT2P --dry-run           Check and preview the conversion, change nothing\n"
      << "  PCORDER, PFORDER:\n"
      << "    --list                 Print the current order, one item per line\n"
      << "    --order FILE           Take the new order from FILE (- = standard input)\n"
      << "    --dry-run              Show what the new order would change\n"
      << "  CHECK --json             The findings as JSON, one object per line\n"
      << "  --help, -h               This screen\n"
      << "  --version                The program's version\n"
      << "\n"
      << "The manual page tells more: man pelkutls\n";
  out.flush();
}

bool StartUp(Context& ctx, CommandOptions& options) {
  ctx.ConfigSuffix = "1";
  std::string p = ctx.args.empty() ? "" : UpperCase(ctx.args[0]);
  if (p.size() == 1 && p[0] >= '0' && p[0] <= '4') {
    ctx.CommandState = kStateNodeStartUp;
    if (ctx.args.size() >= 2) ctx.ConfigSuffix = ctx.args[1];
  } else if (p == "PT2P") {
    ctx.CommandState = kStatePt2p;
  } else if (p == "PUPDATE") {
    ctx.CommandState = kStatePupdate;
  } else if (p == "PCORDER") {
    ctx.CommandState = kStatePcorder;
  } else if (p == "PFORDER") {
    ctx.CommandState = kStatePforder;
  } else if (IsHelpWord(p)) {
    WriteUsage(ctx.out);
    WriteUsageAdditions(ctx.out);
    throw ProgramExit(0);
  } else if (p == "--VERSION") {
    ctx.out << "pelkutls " << kVersion << " (PELKUTLS/D v0.29)\n";
    throw ProgramExit(0);
  } else {
    // The screen that has always been on standard output stays there; what
    // it lists besides goes to standard error, so that a person sees it all.
    WriteUsage(ctx.out);
    WriteUsageAdditions(ctx.err);
    throw ProgramExit(1);
  }
  const bool reorders =
      ctx.CommandState == kStatePcorder || ctx.CommandState == kStatePforder;
  if (reorders) options.reorder = ReadReorderOptions(ctx);
  if (ctx.CommandState == kStatePt2p) options.pt2p = ReadPt2pOptions(ctx);
  if ((reorders && options.reorder.ChangesNothing()) ||
      (ctx.CommandState == kStatePt2p && options.pt2p.dry_run)) {
    // Nothing is locked, finished or written.
    StopIfUpdatePending(ctx);
    return ctx.CommandState == kStatePt2p || CheckNodeStartUp(ctx);
  }
  // PT2P and the reorders end with the update they finished (run again to
  // start anew).
  if (LockBoardAndFinish(ctx) && (ctx.CommandState == kStatePt2p || reorders)) {
    throw ProgramExit(0);
  }
  if (ctx.CommandState == kStatePt2p || ctx.CommandState == kStatePupdate) {
    return true;
  }
  return NodeStartUp(ctx);
}

int RunProgram(const std::vector<std::string>& args, FileSystem& fs,
               std::ostream& real_out, const ConsoleOpener& open_console,
               std::ostream& err, std::istream* in, int lock_wait_seconds) {
  LineTrackingBuf tracking(real_out.rdbuf());
  std::ostream out(&tracking);
  Context ctx{fs, out, args, err};
  ctx.in = in;
  ctx.lock_wait_seconds = lock_wait_seconds;
  ctx.open_console = open_console;
  ctx.lock_board = [&ctx] { return LockBoardAndFinish(ctx); };
  CommandOptions options;
  int code = 0;
  try {
    if (IsCheckCommand(args)) {
      // Reads the board only: no start-up, no lock, no terminal.
      code = RunCheck(ctx);
    } else if (!StartUp(ctx, options)) {
      out << "\n"
          << "File \"PELKCFG.*\" not found!\n"
          << "Please configure PELK with command \"PELK PCFG\".\n";
      out.flush();
      ExplainMissingConfig(ctx);
      code = 2;
    } else {
      switch (ctx.CommandState) {
        case kStatePt2p: RunPt2p(ctx, options.pt2p); break;
        case kStatePupdate: RunPupdate(ctx); break;
        case kStatePcorder: RunPcorder(ctx, options.reorder); break;
        case kStatePforder: RunPforder(ctx, options.reorder); break;
        default: break;
      }
    }
  } catch (const DosError& e) {
    if (!tracking.at_line_start()) out << "\n";
    out << e.Report() << "\n";
    out.flush();
    for (const std::string& hint : e.hints()) err << hint << "\n";
    code = e.code();
  } catch (const ProgramExit& e) {
    code = e.exit_code();
  }
  out.flush();
  err.flush();
  return code;
}

}  // namespace pelk
