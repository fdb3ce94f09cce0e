#include "app/startup.h"

#include "common/node_startup.h"
#include "common/text.h"
#include "convert/pt2p.h"
#include "platform/dos_error.h"
#include "reorder/reorder.h"
#include "upgrade/pupdate.h"

namespace pelk {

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
               std::ostream& out, const ConsoleOpener& open_console) {
  Context ctx{fs, out, args};
  std::unique_ptr<Console> console;
  int code = 0;
  try {
    if (!StartUp(ctx, open_console, console)) {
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
    out << e.Report() << "\n";
    code = e.code();
  } catch (const ProgramExit& e) {
    code = e.exit_code();
  }
  out.flush();
  return code;
}

}  // namespace pelk
