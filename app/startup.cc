#include "app/startup.h"

#include <streambuf>

#include "check/check.h"
#include "common/node_startup.h"
#include "common/text.h"
#include "convert/pt2p.h"
#include "platform/dos_error.h"
#include "reorder/reorder.h"
#include "upgrade/pupdate.h"

namespace pelk {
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

bool StartUp(Context& ctx, const ConsoleOpener& open_console,
             std::unique_ptr<Console>& console) {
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
  } else {
    WriteUsage(ctx.out);
    throw ProgramExit(1);
  }
  if (ctx.CommandState == kStatePt2p || ctx.CommandState == kStatePupdate) {
    return true;
  }
  if (ctx.CommandState == kStatePcorder || ctx.CommandState == kStatePforder) {
    // The editor needs a terminal; find that out before any file changes.
    console = open_console();
    ctx.console = console.get();
  }
  return NodeStartUp(ctx);
}

int RunProgram(const std::vector<std::string>& args, FileSystem& fs,
               std::ostream& real_out, const ConsoleOpener& open_console,
               std::ostream& err) {
  LineTrackingBuf tracking(real_out.rdbuf());
  std::ostream out(&tracking);
  Context ctx{fs, out, args, err};
  std::unique_ptr<Console> console;
  int code = 0;
  try {
    if (IsCheckCommand(args)) {
      // Reads the board only: no start-up, no lock, no terminal.
      code = RunCheck(ctx);
    } else if (!StartUp(ctx, open_console, console)) {
      out << "\n"
          << "File \"PELKCFG.*\" not found!\n"
          << "Please configure PELK with command \"PELK PCFG\".\n";
      code = 2;
    } else {
      switch (ctx.CommandState) {
        case kStatePt2p: RunPt2p(ctx); break;
        case kStatePupdate: RunPupdate(ctx); break;
        case kStatePcorder: RunPcorder(ctx); break;
        case kStatePforder: RunPforder(ctx); break;
        default: break;
      }
    }
  } catch (const DosError& e) {
    console.reset();  // give the terminal back before the report
    if (!tracking.at_line_start()) out << "\n";
    out << e.Report() << "\n";
    code = e.code();
  } catch (const ProgramExit& e) {
    code = e.exit_code();
  }
  out.flush();
  return code;
}

}  // namespace pelk
