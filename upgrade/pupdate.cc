#include "upgrade/pupdate.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/replace_file.h"
#include "common/temp_names.h"
#include "common/text.h"
#include "formats/config_record.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

constexpr std::array<const char*, 8> kStepLines = {
    "A   v0.06 --> v0.07", "B   v0.07 -> v0.08", "C   v0.10 -> v0.12",
    "D   v0.12 -> v0.14",  "E   v0.14 -> v0.15", "F   v0.17 -> v0.18",
    "G   v0.21 -> v0.22",  "H   v0.24 -> v0.25",
};

// Exit code of a run that left at least one file alone because of its size.
constexpr int kExitFilesRefused = 16;

void WriteStepUsage(std::ostream& out) {
  out << "\nUsage: PELK PUPDATE [A-H]\n\n";
  for (const char* line : kStepLines) out << line << "\n";
}

// The step letter of the command line, upper-cased; writes the message and
// ends the program when the command line is wrong.
char ParseStep(const Context& ctx) {
  if (ctx.args.size() != 2) {
    WriteStepUsage(ctx.out);
    throw ProgramExit(14);
  }
  std::string letter = UpperCase(ctx.args[1]);
  if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'H') {
    ctx.out << "Invalid command line.\n";
    throw ProgramExit(15);
  }
  return letter[0];
}

// The new contents are written to temporary files "pelkupd.1", "pelkupd.2"
// and so on (names that do not match "pelkcfg.*"), flushed to the disk
// together and only then renamed over the configuration files, so that
// every file is at every moment either wholly old or wholly new.
class PendingReplacements {
 public:
  explicit PendingReplacements(FileSystem& fs) : fs_(fs) {}
  // A failure before Commit() finished leaves no temporary file behind.
  ~PendingReplacements() {
    for (size_t i = replaced_; i < pending_.size(); ++i) {
      RemoveQuietly(fs_, pending_[i].temp);
    }
  }

  void Add(const std::string& target, std::span<const uint8_t> bytes) {
    std::string temp = kUpgradeTempBase + IntToStr(static_cast<int32_t>(pending_.size() + 1));
    auto file = fs_.Create(temp);
    pending_.push_back({temp, target});
    file->Write(bytes);
    file->Close();
  }

  void Commit() {
    if (pending_.empty()) return;
    fs_.SyncAll("");
    for (; replaced_ < pending_.size(); ++replaced_) {
      fs_.Replace(pending_[replaced_].temp, pending_[replaced_].target);
    }
  }

 private:
  struct Pending {
    std::string temp;
    std::string target;
  };
  FileSystem& fs_;
  std::vector<Pending> pending_;
  size_t replaced_ = 0;  // pending_[0 .. replaced_) are in place
};

// Brings one file from the group's source layout (group.first bytes) to
// its target layout (group.size_after bytes), as a pending replacement.
// Returns false, having written why, when the file's size is not the
// source layout's.
bool UpgradeFile(Context& ctx, const std::string& name, char step,
                 const VersionGroup& group, PendingReplacements& pending) {
  std::array<uint8_t, ConfigRecord::kSize> record{};
  {
    // Opened for writing too, so a read-only file fails here, untouched.
    auto file = ctx.fs.Open(name, OpenMode::kReadWrite);
    uint64_t size = file->Size();
    if (size != group.first) {
      file->Close();
      ctx.out << "Skipped " << name << ": it holds " << size << " bytes, step "
              << step << " expects " << group.first << "; file left unchanged.\n";
      ctx.out.flush();
      ctx.err << ConfigLayoutHint(name, size) << "\n";
      return false;
    }
    file->ReadExact(std::span(record).first(group.first));
    file->Close();
  }
  SetGroupInitialValues(group, record);
  pending.Add(name, std::span(record).first(group.size_after));
  return true;
}

}  // namespace

void RunPupdate(Context& ctx) {
  char step = ParseStep(ctx);
  const VersionGroup& group = *GroupOfStep(step);
  bool any_refused = false;
  PendingReplacements pending(ctx.fs);
  std::vector<std::string> names = ctx.fs.Find("", "pelkcfg.*");
  for (const std::string& name : names) {
    ctx.out << "Updating: " << name << "\n";
    ctx.out.flush();
    if (!UpgradeFile(ctx, name, step, group, pending)) any_refused = true;
  }
  pending.Commit();
  ctx.out << "Done.\n";
  if (names.empty()) {
    ctx.out.flush();
    ctx.err << "There is no pelkcfg.* file in " << ctx.fs.HostPath("")
            << " (the current folder): nothing was upgraded.\n"
            << "Run PUPDATE in the folder that holds the node's configuration files.\n";
  }
  if (any_refused) throw ProgramExit(kExitFilesRefused);
}

}  // namespace pelk
