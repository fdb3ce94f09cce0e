#include "reorder/preflight.h"

#include <algorithm>

#include "common/file_area_index.h"
#include "common/replace_file.h"
#include "common/temp_names.h"
#include "formats/config_record.h"
#include "formats/file_record.h"
#include "platform/dos_error.h"
#include "platform/text_file.h"
#include "reorder/conference_list.h"
#include "reorder/file_db_renumber.h"

namespace pelk {
namespace {

constexpr const char* kFileDatabase = "pelkfil.dat";
constexpr const char* kIndex = "pelkfil.idx";

// pelkfil.dat as the update opens it: present, writable and made of whole
// records, and a new one can be put in its place. Returns its number of
// records.
uint64_t CheckFileDatabase(FileSystem& fs, FolderNames& names, const std::string& main_dir) {
  const std::string path = InDir(main_dir, kFileDatabase);
  names.Present(main_dir, kFileDatabase, "open");
  auto file = fs.Open(path, OpenMode::kReadWrite);
  const uint64_t size = file->Size();
  file->Close();
  CheckReplaceable(fs, path, kFileDatabaseTemp);
  // The renumbering would do the whole records and then fail on the last.
  if (size % FileRecord::kSize != 0) throw DosError(kReadPastEnd, "read", path);
  return size / FileRecord::kSize;
}

// Opens an existing file for writing and closes it again; a file that
// cannot be written is refused as the step that writes it would refuse it.
void CheckWritable(FileSystem& fs, const std::string& path, const char* operation) {
  try {
    fs.Open(path, OpenMode::kReadWrite)->Close();
  } catch (const DosError& e) {
    if (e.code() == kAccessDenied) throw DosError(kAccessDenied, operation, path);
    throw;
  }
}

// The list is written whole to its temporary file, which replaces a
// leftover of that name, and then put in the list's place.
void CheckListReplace(FileSystem& fs, FolderNames& names, const std::string& list,
                      const std::string& temp) {
  if (names.Present("", temp, "create")) CheckWritable(fs, temp, "create");
  names.Present("", list, "rename");
  CheckWritable(fs, list, "rename");
  CheckReplaceable(fs, list, temp);
}

// The index that PFORDER rebuilds: opened for writing, or created.
void CheckIndex(FileSystem& fs, FolderNames& names, const std::string& main_dir) {
  if (names.Present(main_dir, kIndex, "create")) {
    CheckWritable(fs, InDir(main_dir, kIndex), "create");
  }
  fs.CheckCreatable(InDir(main_dir, kIndex), "create");
}

// The folders of the files that move must take renames: a folder whose
// link leads outside the drive's folder is never changed.
void CheckRenamingFolders(FileSystem& fs, const ReorderPlan& plan) {
  for (size_t i = 0; i < plan.families.size(); ++i) {
    const auto& moves = plan.renumber.moves[i];
    if (std::find(moves.begin(), moves.end(), true) == moves.end()) continue;
    // No temporary name is taken (the renumbering check saw to it).
    fs.CheckCreatable(plan.families[i].TempName(0), "rename");
  }
}

std::vector<std::string> ReadConferenceList(FileSystem& fs, FolderNames& names,
                                            const std::string& list) {
  names.Present("", list, "open");
  auto file = fs.Open(list, OpenMode::kRead);
  std::vector<std::string> lines = ReadAllLines(*file, kMaxListLine);
  file->Close();
  return lines;
}

std::vector<ListChange> ConferenceListChanges(const std::vector<std::string>& before,
                                              const std::vector<std::string>& after) {
  std::vector<ListChange> changes;
  for (size_t i = 0; i < after.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (i >= before.size()) {
      changes.push_back({line, line, "", after[i], true});
    } else if (before[i] != after[i]) {
      changes.push_back({line, line, before[i], after[i], false});
    }
  }
  return changes;
}

}  // namespace

ReorderPlan PlanReorder(FileSystem& fs, const ReorderSubject& subject,
                        const std::vector<uint16_t>& new_position, std::ostream& out,
                        bool count_records) {
  FolderNames names(fs);
  ReorderPlan plan;
  plan.kind = subject.kind;
  plan.last = subject.last;
  plan.new_position = new_position;
  plan.new_position.resize(subject.capacity);
  plan.families = subject.families;
  plan.list_name = subject.list_name;
  plan.list_temp = subject.list_temp;
  plan.main_dir = subject.main_dir;
  plan.file_db = InDir(subject.main_dir, kFileDatabase);
  plan.field = subject.kind == ReorderKind::kConferences ? RenumberedField::kConference
                                                          : RenumberedField::kAreaNumber;
  const int last = subject.last;

  // In the order the update meets them, so that a refusal is the report of
  // the step that would have failed first.
  if (subject.kind == ReorderKind::kConferences) {
    plan.renumber = CheckRenumbering(fs, names, plan.families, plan.new_position, last);
    CheckRenamingFolders(fs, plan);
    std::vector<std::string> old_lines = ReadConferenceList(fs, names, plan.list_name);
    CheckListReplace(fs, names, plan.list_name, plan.list_temp);
    plan.list_lines = RenumberConferenceList(old_lines, plan.new_position, last);
    plan.list_changes = ConferenceListChanges(old_lines, plan.list_lines);
    plan.records = CheckFileDatabase(fs, names, plan.main_dir);
  } else {
    plan.records = CheckFileDatabase(fs, names, plan.main_dir);
    CheckListReplace(fs, names, plan.list_name, plan.list_temp);
    plan.list_lines.resize(subject.lines.size());
    for (int k = 0; k <= last; ++k) {
      const int n = plan.new_position[k];
      plan.list_lines[n] = subject.lines[k];
      if (n != k) plan.list_changes.push_back({k, n, subject.lines[k], subject.lines[k]});
    }
    CheckIndex(fs, names, plan.main_dir);
    CheckIndexableRecords(out, plan.records);
    plan.renumber = CheckRenumbering(fs, names, plan.families, plan.new_position, last);
    CheckRenamingFolders(fs, plan);
  }
  if (count_records) {
    plan.records_to_renumber =
        CountRecordsToRenumber(fs, plan.file_db, plan.field, plan.new_position);
  }
  return plan;
}

}  // namespace pelk
