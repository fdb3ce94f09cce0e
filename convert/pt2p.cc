#include "convert/pt2p.h"

#include "common/config_file.h"
#include "convert/config_conversion.h"
#include "convert/file_directory_conversion.h"
#include "convert/message_conversion.h"
#include "convert/pointer_conversion.h"
#include "convert/preflight.h"
#include "convert/progress.h"
#include "convert/user_conversion.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

void WriteUsageAndWarning(std::ostream& out) {
  out << "\n"
      << "Usage: PELK PT2P [TAVI's config]\n"
      << "\n"
      << "This program converts TAVI's MAIN directory and config file to PELK's format.\n"
      << "New config files will be written to default directory.\n"
      << "\n"
      << "WARNING: Your original files will be deleted!\n"
      << "\n"
      << "I recommend you to back up your TAVI and it's files first...\n";
  out.flush();
}

void WriteClosingAdvice(std::ostream& out) {
  out << "Delete all files but MSG*.* and PELK*.* from all directories.\n"
      << "\n"
      << "Now run PELK PCFG and check everything...\n"
      << "\n"
      << "Remember to run PELK PCFG's Conference Setup for each node to update\n"
      << "Resume/FileInfo/Post pointers.\n";
  out.flush();
}

}  // namespace

void RunPt2p(Context& ctx) {
  if (ctx.args.size() != 2) {
    WriteUsageAndWarning(ctx.out);
    throw ProgramExit(1);
  }
  // The one name of the command line: it may also be a host path.
  TaviConfig tavi = ReadTaviConfig(ctx.fs, ctx.fs.CommandLinePath(ctx.args[1]));
  CheckInstallation(ctx.fs, ctx.out, tavi);

  ctx.config = ConvertConfig(tavi);
  SaveConfig(ctx.fs, "pelkcfg.1", ctx.config);
  int high_conference = tavi.HighConference & 0xFF;
  TaviUsers users = ConvertUsers(ctx, high_conference);
  ConvertMessageBases(ctx, high_conference, users);
  ConvertFileDirectory(ctx, tavi, users);
  ConvertConferencePointers(ctx, tavi, users);
  WriteClosingAdvice(ctx.out);
}

}  // namespace pelk
