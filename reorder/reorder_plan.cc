/*
 * Carries out a reorder plan under a journal and converts the plan to and from the journal's
 * bytes. ApplyReorderPlan passes the encoded plan to JournaledUpdate::Begin, runs the steps of
 * PCORDER or PFORDER in their fixed order and commits, flushing the folders those steps change.
 * FinishReorder decodes the body of an interrupted update and runs the same Apply with its output
 * discarded. EncodeReorderPlan and DecodeReorderPlan must write and read the fields in the same
 * order. WriteDryRun only reports from the plan and touches no file.
 */
#include "reorder/reorder_plan.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/context.h"
#include "common/file_area_index.h"
#include "formats/journal_body.h"
#include "platform/dos_error.h"
#include "reorder/conference_list.h"

namespace pelk {
namespace {

// Marks of the journal: the first renaming pass is done, and the new
// pelkfil.dat is whole under its temporary name.
constexpr uint16_t kRenamedToTemporaryNames = 1;
// Each mark is handed to exactly one journaled step; both commands use the same two values.
constexpr uint16_t kFileDatabaseWritten = 2;

// The folders whose files the update changes, flushed at the commit: a
// family's folder only when files of it move (an information folder may not
// exist).
std::vector<std::string> Folders(const ReorderPlan& plan) {
  // The current directory "" (where the list lives) and the main directory are always flushed.
  std::vector<std::string> folders = {"", plan.main_dir};
  for (size_t i = 0; i < plan.families.size(); ++i) {
    const auto& moves = plan.renumber.moves[i];
    // A family's folder is added when any number in its moves row is set.
    if (std::find(moves.begin(), moves.end(), true) != moves.end()) {
      folders.push_back(plan.families[i].dir);
    }
  }
  return folders;
}

// An order that keeps every number changes no record of pelkfil.dat,
// which then stays as it is.
bool KeepsEveryNumber(const ReorderPlan& plan) {
  // Only numbers 0 to last are compared; entries beyond last hold their own index.
  for (int k = 0; k <= plan.last; ++k) {
    if (plan.new_position[k] != k) return false;
  }
  return true;
}

void RenumberFileDatabase(FileSystem& fs, const ReorderPlan& plan, JournaledUpdate& update,
                          std::ostream& out) {
  if (!KeepsEveryNumber(plan)) {
    RenumberFileDatabaseStep(fs, update, kFileDatabaseWritten, plan.file_db, plan.field,
                             plan.new_position, out);
    return;
  }
  // The area reorder's counter as it would have gone through the records.
  if (plan.field == RenumberedField::kAreaNumber) {
    // Prints 0, 16, 32, ... below the record count, each ended by a carriage return, so the output
    // matches a run that renumbers; for example, 40 records print 0, 16 and 32.
    for (uint64_t k = 0; k < plan.records; k += 16) out << k << '\r';
    out << std::flush;
  }
}

void ApplyConferencePlan(FileSystem& fs, const ReorderPlan& plan, JournaledUpdate& update,
                         std::ostream& out) {
  // The first callback writes a "Renaming: k -> n" line for each number, the second a dot; both
  // are flushed at once.
  RenumberFilesStep(
      fs, update, kRenamedToTemporaryNames, plan.families, plan.renumber, plan.new_position,
      plan.last,
      [&](int k, int n) { out << "Renaming: " << k << " -> " << n << '\n' << std::flush; },
      [&](int, int) { out << '.' << std::flush; });

  out << "\nRenaming areas in PELKBMSG.CFG...\n" << std::flush;
  // The new list is flushed together with the folders at the commit, not on its own.
  ReplaceTextFile(fs, plan.list_temp, plan.list_name, plan.list_lines,
                  FileReplacement::Flush::kByTheJournal);

  out << "\nUpdating PELKFIL.DAT...\n" << std::flush;
  RenumberFileDatabase(fs, plan, update, out);
  // The commit comes only after the renames, the list and pelkfil.dat are all done.
  update.Commit(Folders(plan));
  out << '\n'
      << "Remember to run PELK PCFG's Conference Setup for each node to update\n"
      << "Resume/FileInfo/Post pointers!\n"
      << std::flush;
}

void ApplyAreaPlan(FileSystem& fs, const ReorderPlan& plan, JournaledUpdate& update,
                   std::ostream& out) {
  out << "Updating PELKFIL.DAT...\n" << std::flush;
  RenumberFileDatabase(fs, plan, update, out);

  out << "Updating PELKFIL.CFG...\n" << std::flush;
  ReplaceTextFile(fs, plan.list_temp, plan.list_name, plan.list_lines,
                  FileReplacement::Flush::kByTheJournal);

  out << "Updating PELKFIL.IDX...\n" << std::flush;
  RebuildFileAreaIndex(fs, plan.main_dir, out, true);

  out << "Updating PELKFRES and FILEINFO...\n" << std::flush;
  // PFORDER renames its numbered files last, after the database, the list and the index, and
  // without progress callbacks.
  RenumberFilesStep(fs, update, kRenamedToTemporaryNames, plan.families, plan.renumber,
                    plan.new_position, plan.last);
  update.Commit(Folders(plan));
  out << "Done.\n" << std::flush;
}

void Apply(FileSystem& fs, const ReorderPlan& plan, JournaledUpdate& update, std::ostream& out) {
  if (plan.kind == ReorderKind::kConferences) {
    ApplyConferencePlan(fs, plan, update, out);
  } else {
    ApplyAreaPlan(fs, plan, update, out);
  }
}

std::vector<std::vector<bool>> ReadBoolTable(BodyReader& r) {
  // A table is a 32-bit row count followed by each row as Bools writes it; WriteBoolTable writes
  // the same layout.
  std::vector<std::vector<bool>> table(r.U32());
  for (auto& row : table) row = r.Bools();
  return table;
}

void WriteBoolTable(BodyWriter& w, const std::vector<std::vector<bool>>& table) {
  w.U32(static_cast<uint32_t>(table.size()));
  for (const auto& row : table) w.Bools(row);
}

}  // namespace

std::vector<uint8_t> EncodeReorderPlan(const ReorderPlan& plan) {
  BodyWriter w;
  // The field order must match DecodeReorderPlan exactly; list_changes, records and
  // records_to_renumber are not written.
  w.U8(static_cast<uint8_t>(plan.kind));
  w.U16(static_cast<uint16_t>(plan.last));
  w.U16s(plan.new_position);
  w.U32(static_cast<uint32_t>(plan.families.size()));
  for (const NumberedFiles& f : plan.families) {
    w.Text(f.dir);
    w.Text(f.base);
    w.Text(f.temp_base);
    w.U8(f.required ? 1 : 0);
  }
  WriteBoolTable(w, plan.renumber.moves);
  WriteBoolTable(w, plan.renumber.arrives);
  w.Text(plan.list_name);
  w.Text(plan.list_temp);
  w.Texts(plan.list_lines);
  w.Text(plan.main_dir);
  w.Text(plan.file_db);
  w.U8(static_cast<uint8_t>(plan.field));
  return w.Take();
}

ReorderPlan DecodeReorderPlan(std::span<const uint8_t> body) {
  BodyReader r(body);
  ReorderPlan plan;
  // A decoded plan has no dry-run figures; those fields keep their default values.
  plan.kind = static_cast<ReorderKind>(r.U8());
  plan.last = r.U16();
  plan.new_position = r.U16s();
  plan.families.resize(r.U32());
  for (NumberedFiles& f : plan.families) {
    f.dir = r.Text();
    f.base = r.Text();
    f.temp_base = r.Text();
    f.required = r.U8() != 0;
  }
  plan.renumber.moves = ReadBoolTable(r);
  plan.renumber.arrives = ReadBoolTable(r);
  plan.list_name = r.Text();
  plan.list_temp = r.Text();
  plan.list_lines = r.Texts();
  plan.main_dir = r.Text();
  plan.file_db = r.Text();
  plan.field = static_cast<RenumberedField>(r.U8());
  r.ExpectEnd();
  // Tables that do not fit each other would send the update past their ends.
  const size_t items = static_cast<size_t>(plan.last) + 1;
  // The update indexes new_position, moves and arrives by every number from 0 to last, and moves
  // and arrives also by family, so each table must be at least that long; for example, last = 23
  // needs 24 entries in each. A kind other than the two known ones is refused as well.
  bool fits = (plan.kind == ReorderKind::kConferences || plan.kind == ReorderKind::kAreas) &&
              plan.new_position.size() >= items &&
              plan.renumber.moves.size() == plan.families.size() &&
              plan.renumber.arrives.size() == plan.families.size();
  for (size_t i = 0; fits && i < plan.families.size(); ++i) {
    fits = plan.renumber.moves[i].size() >= items && plan.renumber.arrives[i].size() >= items;
  }
  // Each new number must itself be a valid index, below last + 1.
  for (size_t k = 0; fits && k < items; ++k) fits = plan.new_position[k] < items;
  if (!fits) UnreadablePlan();
  return plan;
}

void ApplyReorderPlan(FileSystem& fs, const ReorderPlan& plan, std::ostream& out) {
  // The journal is tagged with the command that matches the plan's kind.
  JournalCommand command = plan.kind == ReorderKind::kConferences ? JournalCommand::kPcorder
                                                                   : JournalCommand::kPforder;
  JournaledUpdate update = JournaledUpdate::Begin(fs, command, EncodeReorderPlan(plan));
  Apply(fs, plan, update, out);
}

void FinishReorder(FileSystem& fs, JournaledUpdate& update) {
  // Runs the same Apply as ApplyReorderPlan, with the plan read back from the journal body.
  Apply(fs, DecodeReorderPlan(update.body()), update, NullStream());
}

void WriteDryRun(std::ostream& out, const ReorderPlan& plan) {
  const bool conferences = plan.kind == ReorderKind::kConferences;
  out << (conferences ? "PCORDER" : "PFORDER")
      << " dry run: what the update would do; nothing is changed.\n";

  std::vector<std::string> renames;
  // Lists only numbers whose new position differs and, among those, only families whose file for
  // that number moves; for example, new_position[0] = 2 lists each moving file named for 0 against
  // its name for 2.
  for (int k = 0; k <= plan.last; ++k) {
    const int n = plan.new_position[k];
    if (n == k) continue;
    for (size_t i = 0; i < plan.families.size(); ++i) {
      if (!plan.renumber.moves[i][k]) continue;
      const NumberedFiles& f = plan.families[i];
      renames.push_back(f.Name(k) + " -> " + f.Name(n));
    }
  }
  out << "Renames (old name -> new name):" << (renames.empty() ? " none" : "") << '\n';
  // Names are kept in CP437 and converted only for the output.
  for (const auto& line : renames) out << "  " << Cp437ToUtf8(line) << '\n';

  if (conferences) {
    out << "Lines of " << plan.list_name
        << " that change:" << (plan.list_changes.empty() ? " none" : "") << '\n';
    for (const ListChange& c : plan.list_changes) {
      out << "  " << c.to << ": ";
      if (c.added) {
        out << "(an empty line is added)\n";
      } else {
        out << Cp437ToUtf8(c.before) << " -> " << Cp437ToUtf8(c.after) << '\n';
      }
    }
  } else {
    out << "Areas of " << plan.list_name
        << " that change number:" << (plan.list_changes.empty() ? " none" : "") << '\n';
    for (const ListChange& c : plan.list_changes) {
      out << "  " << c.from << " -> " << c.to << ": " << Cp437ToUtf8(c.after) << '\n';
    }
  }
  out << "Records of pelkfil.dat to renumber: ";
  // When the records were not counted, the line says "not counted" and still gives the total.
  if (plan.records_to_renumber) {
    out << *plan.records_to_renumber << " of " << plan.records << '\n';
  } else {
    out << "not counted, of " << plan.records << '\n';
  }
  // Only PFORDER rebuilds the index, so only its dry run mentions it.
  if (!conferences) out << "The file-area index pelkfil.idx is rebuilt.\n";
  out << std::flush;
}

}  // namespace pelk
