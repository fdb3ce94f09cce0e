#include "upgrade/pupdate.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/journaled_update.h"
#include "common/replace_file.h"
#include "common/temp_names.h"
#include "common/text.h"
#include "formats/config_record.h"
#include "formats/journal_body.h"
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

// The upgrade of one file: its name and its whole new contents.
struct Upgrade {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The journal's plan: every file's name and new contents.
std::vector<uint8_t> EncodePlan(const std::vector<Upgrade>& upgrades) {
  BodyWriter w;
  w.U32(static_cast<uint32_t>(upgrades.size()));
  for (const Upgrade& u : upgrades) {
    w.Text(u.name);
    w.Bytes(u.bytes);
  }
  return w.Take();
}

std::vector<Upgrade> DecodePlan(std::span<const uint8_t> body) {
  BodyReader r(body);
  std::vector<Upgrade> upgrades(r.U32());
  for (Upgrade& u : upgrades) {
    u.name = r.Text();
    u.bytes = r.Bytes();
  }
  r.ExpectEnd();
  return upgrades;
}

// The new contents go to "pelkupd.1", "pelkupd.2" and so on (names that do
// not match "pelkcfg.*") and are put in place, each file keeping its links,
// owner and permissions (common/replace_file.h). The journal holds them
// all, so a crash part-way is finished by the next run, and one flush at
// the commit covers every file.
void ApplyPlan(FileSystem& fs, JournaledUpdate& update, const std::vector<Upgrade>& upgrades) {
  FileReplacement replacement(fs, FileReplacement::Flush::kByTheJournal);
  for (size_t i = 0; i < upgrades.size(); ++i) {
    const std::string temp = kUpgradeTempBase + IntToStr(static_cast<int32_t>(i + 1));
    replacement.Add(upgrades[i].name, temp, upgrades[i].bytes);
  }
  replacement.Commit();
  update.Commit({""});
}

// Reads one file of the group's source layout (group.first bytes) and
// returns its contents in the target layout (group.size_after bytes); or
// nothing, having written why, when the file's size is not the source
// layout's.
std::optional<std::vector<uint8_t>> UpgradeFile(Context& ctx, const std::string& name,
                                                char step, const VersionGroup& group) {
  std::array<uint8_t, ConfigRecord::kSize> record{};
  {
    // Opened for writing too, so a read-only file fails here, before
    // anything has changed.
    auto file = ctx.fs.Open(name, OpenMode::kReadWrite);
    uint64_t size = file->Size();
    if (size != group.first) {
      file->Close();
      ctx.out << "Skipped " << name << ": it holds " << size << " bytes, step "
              << step << " expects " << group.first << "; file left unchanged.\n";
      ctx.out.flush();
      ctx.err << ConfigLayoutHint(name, size) << "\n";
      return std::nullopt;
    }
    file->ReadExact(std::span(record).first(group.first));
    file->Close();
  }
  SetGroupInitialValues(group, record);
  return std::vector<uint8_t>(record.begin(), record.begin() + group.size_after);
}

}  // namespace

void RunPupdate(Context& ctx) {
  char step = ParseStep(ctx);
  const VersionGroup& group = *GroupOfStep(step);
  bool any_refused = false;
  std::vector<Upgrade> upgrades;
  std::vector<std::string> names = ctx.fs.Find("", "pelkcfg.*");
  for (const std::string& name : names) {
    ctx.out << "Updating: " << name << "\n";
    ctx.out.flush();
    if (auto bytes = UpgradeFile(ctx, name, step, group)) {
      upgrades.push_back({name, std::move(*bytes)});
    } else {
      any_refused = true;
    }
  }
  if (!upgrades.empty()) {
    auto update = JournaledUpdate::Begin(ctx.fs, JournalCommand::kPupdate, EncodePlan(upgrades));
    ApplyPlan(ctx.fs, update, upgrades);
  }
  ctx.out << "Done.\n";
  if (names.empty()) {
    ctx.out.flush();
    ctx.err << "There is no pelkcfg.* file in " << ctx.fs.HostPath("")
            << " (the current folder): nothing was upgraded.\n"
            << "Run PUPDATE in the folder that holds the node's configuration files.\n";
  }
  if (any_refused) throw ProgramExit(kExitFilesRefused);
}

void FinishPupdate(FileSystem& fs, JournaledUpdate& update) {
  ApplyPlan(fs, update, DecodePlan(update.body()));
}

}  // namespace pelk
