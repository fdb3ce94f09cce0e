#include "upgrade/pupdate.h"

#include <array>
#include <span>
#include <string>
#include <vector>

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

// Brings one file from the group's source layout (group.first bytes) to
// its target layout (group.size_after bytes), as a pending replacement.
// Returns false, having written why, when the file's size is not the
// source layout's.
bool UpgradeFile(Context& ctx, const std::string& name, char step,
                 const VersionGroup& group, FileReplacement& pending) {
  std::array<uint8_t, ConfigRecord::kSize> record{};
  {
    // Opened for writing too, so a read-only file fails here, untouched.
    auto file = ctx.fs.Open(name, OpenMode::kReadWrite);
    uint64_t size = file->Size();
    if (size != group.first) {
      file->Close();
      ctx.out << "Skipped " << name << ": it holds " << size << " bytes, step "
              << step << " expects " << group.first << "; file left unchanged.\n";
      return false;
    }
    file->ReadExact(std::span(record).first(group.first));
    file->Close();
  }
  SetGroupInitialValues(group, record);
  std::string temp = kUpgradeTempBase + IntToStr(static_cast<int32_t>(pending.size() + 1));
  pending.Add(name, temp, std::span(record).first(group.size_after));
  return true;
}

}  // namespace

void RunPupdate(Context& ctx) {
  char step = ParseStep(ctx);
  const VersionGroup& group = *GroupOfStep(step);
  bool any_refused = false;
  // The new contents go to "pelkupd.1", "pelkupd.2" and so on (names that do
  // not match "pelkcfg.*"), are flushed to the disk together and only then
  // put in place, each file keeping its links, owner and permissions: a
  // failure leaves each file wholly old or wholly new (for a file of several
  // names, see common/replace_file.h).
  FileReplacement pending(ctx.fs, FileReplacement::Flush::kAllAtOnce);
  for (const std::string& name : ctx.fs.Find("", "pelkcfg.*")) {
    ctx.out << "Updating: " << name << "\n";
    ctx.out.flush();
    if (!UpgradeFile(ctx, name, step, group, pending)) any_refused = true;
  }
  pending.Commit();
  ctx.out << "Done.\n";
  if (any_refused) throw ProgramExit(kExitFilesRefused);
}

}  // namespace pelk
