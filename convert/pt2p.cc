#include "convert/pt2p.h"

#include <algorithm>
#include <optional>

#include "common/config_file.h"
#include "common/text.h"
#include "convert/config_conversion.h"
#include "convert/conversion_summary.h"
#include "convert/file_directory_conversion.h"
#include "convert/message_conversion.h"
#include "convert/pointer_conversion.h"
#include "convert/progress.h"
#include "convert/tavi_files.h"
#include "convert/user_conversion.h"
#include "formats/journal_body.h"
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

void WriteOptions(std::ostream& out) {
  out << "Options: --dry-run   check the installation and show what the conversion would\n"
      << "                     do, changing nothing (pelkutls PT2P --dry-run tavi.cfg)\n";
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

constexpr const char* kDryRun = "--DRY-RUN";

// The journal's plan: where TAVI's configuration is, as the command line
// gave it (taken from the current folder, as the journal is).
std::vector<uint8_t> EncodePlan(const std::string& config_path) {
  BodyWriter w;
  w.Text(config_path);
  return w.Take();
}

// For hints: whether a name is there, a path that leads nowhere included.
bool ExistsQuietly(FileSystem& fs, const std::string& path) {
  try {
    return fs.Exists(path);
  } catch (const DosError&) {
    return false;
  }
}

bool IsRelativeFolder(const std::string& dir) {
  return dir.empty() || (dir[0] != '\\' && dir[0] != '/' &&
                         !(dir.size() >= 2 && dir[1] == ':'));
}

// Hints for an installation check that failed, added to its error.
void ExplainFailedCheck(Context& ctx, const std::string& config_path, const TaviConfig& tavi,
                        DosError& e) {
  const std::string& dir = tavi.MainDir;
  try {
    // A second run: the texts carry PELK's names already.
    if (e.code() == kFileNotFound) {
      int high = std::min<int>(tavi.HighConference & 0xFF,
                               static_cast<int>(TaviConfig::kConferences) - 1);
      for (int c = 0; c <= high; ++c) {
        std::string text = InDir(dir, TaviMessageTextName(c));
        std::string renamed = InDir(dir, MessageTextName(c));
        if (!ctx.fs.Exists(text) && ctx.fs.Exists(renamed)) {
          e.AddHint(text + " is gone and " + renamed +
                    " is there: this installation looks converted already.");
          e.AddHint("PT2P converts an installation once; to convert it again, restore "
                    "TAVI's files from the backup first.");
          return;
        }
      }
    }
    // TAVI's folders are taken from the current folder, whatever folder the
    // configuration file was named in.
    size_t slash = config_path.find_last_of("\\/");
    if ((e.code() == kFileNotFound || e.code() == kPathNotFound) &&
        slash != std::string::npos && IsRelativeFolder(dir)) {
      std::string folder = config_path.substr(0, slash + 1);
      std::string users = InDir(dir, TaviUsersName());
      // The configuration's folder comes from the command line: it may be
      // a host path, which takes "/" between folders.
      std::string beside = users;
      if (!folder.empty() && folder[0] == '/') std::replace(beside.begin(), beside.end(), '\\', '/');
      if (ExistsQuietly(ctx.fs, ctx.fs.CommandLinePath(folder + beside)) &&
          !ExistsQuietly(ctx.fs, users)) {
        e.AddHint("TAVI's main folder " + (dir.empty() ? std::string("(empty)") : dir) +
                  " is taken from the current folder " + ctx.fs.HostPath("") +
                  ", not from the folder of " + config_path + ".");
        std::string where = folder;
        if (where[0] == '/') {
          if (where.size() > 1) where.pop_back();  // a host folder, without its last "/"
        } else {
          where = ctx.fs.HostPath(folder);
        }
        e.AddHint("Run the command in the folder that holds TAVI's configuration: cd " + where +
                  " && pelkutls PT2P " +
                  config_path.substr(slash + 1));
      }
    }
  } catch (const DosError&) {
    // A hint never changes how the run ends.
  }
}

// The board name of a pelkcfg.1 that is in the current folder already.
std::optional<std::string> ExistingBoard(FileSystem& fs) {
  try {
    if (auto config = TryLoadConfig(fs, ConvertedConfigName())) return config->BbsName;
  } catch (const DosError&) {
  }
  return std::nullopt;
}

}  // namespace

void ConvertInstallation(Context& ctx, const Pt2pPlan& plan, const JournaledUpdate& update) {
  ctx.config = ConvertConfig(plan.tavi);
  // The journal's commit flushes every output once.
  SaveConfig(ctx.fs, ConvertedConfigName(), ctx.config, FileReplacement::Flush::kByTheJournal);
  TaviUsers users = ConvertUsers(ctx, plan.high_conference());
  ConvertMessageBases(ctx, plan.high_conference(), users, update);
  ConvertFileDirectory(ctx, plan.tavi, users);
  ConvertConferencePointers(ctx, plan.tavi, users);
}

// Options may stand anywhere after the command word. A misspelt one is
// refused rather than taken for a file name, so that it never runs a real
// conversion by mistake.
Pt2pOptions ReadPt2pOptions(Context& ctx) {
  Pt2pOptions options;
  std::vector<std::string> words;  // the parameters that are not options
  for (size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& arg = ctx.args[i];
    std::string upper = UpperCase(arg);
    if (upper == kDryRun) {
      options.dry_run = true;
    } else if (upper == "--HELP") {
      WriteUsageAndWarning(ctx.out);
      ctx.out << "\n";
      WriteOptions(ctx.out);
      throw ProgramExit(0);
    } else if (arg.rfind("--", 0) == 0) {
      ctx.out.flush();
      ctx.err << "pelkutls PT2P: unknown option " << arg << "\n";
      WriteOptions(ctx.err);
      throw ProgramExit(1);
    } else {
      words.push_back(arg);
    }
  }
  if (words.size() != 1) {
    WriteUsageAndWarning(ctx.out);
    throw ProgramExit(1);
  }
  options.config_path = words[0];
  return options;
}

void RunPt2p(Context& ctx, const Pt2pOptions& options) {
  const std::string& config_path = options.config_path;
  // The one name of the command line: it may also be a host path.
  TaviConfig tavi = ReadTaviConfig(ctx.fs, ctx.fs.CommandLinePath(config_path));
  Pt2pPlan plan;
  try {
    plan = ScanInstallation(ctx.fs, ctx.out, config_path, tavi, options.dry_run);
    CheckBeforeFirstChange(ctx.fs, plan);
  } catch (DosError& e) {
    ExplainFailedCheck(ctx, config_path, tavi, e);
    throw;
  }
  if (options.dry_run) {
    WriteConversionSummary(ctx.out, plan, ExistingBoard(ctx.fs));
    ctx.out.flush();
    return;
  }
  JournaledUpdate update =
      JournaledUpdate::Begin(ctx.fs, JournalCommand::kPt2p, EncodePlan(config_path));
  ConvertInstallation(ctx, plan, update);
  update.Commit({plan.tavi.MainDir, ""});
  WriteClosingAdvice(ctx.out);
}

void FinishPt2p(FileSystem& fs, JournaledUpdate& update) {
  BodyReader r(update.body());
  const std::string config_path = r.Text();
  r.ExpectEnd();
  Context ctx(fs, NullStream(), {});
  TaviConfig tavi = ReadTaviConfig(fs, fs.CommandLinePath(config_path));
  Pt2pPlan plan = ScanInstallation(fs, NullStream(), config_path, tavi, false);
  ConvertInstallation(ctx, plan, update);
  update.Commit({plan.tavi.MainDir, ""});
}

}  // namespace pelk

