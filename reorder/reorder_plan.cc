#include "reorder/reorder_plan.h"

#include "common/cp437.h"
#include "common/file_area_index.h"
#include "reorder/conference_list.h"

namespace pelk {
namespace {

// The area reorder shows a counter while it goes through pelkfil.dat.
void RenumberRecords(FileSystem& fs, const ReorderPlan& plan, std::ostream& out) {
  if (plan.field == RenumberedField::kConference) {
    RenumberRecordConferences(fs, plan.file_db, plan.new_position);
  } else {
    RenumberRecordAreas(fs, plan.file_db, plan.new_position, out);
  }
}

void ApplyConferencePlan(FileSystem& fs, const ReorderPlan& plan, std::ostream& out) {
  MoveToTemporaryNames(fs, plan.families, plan.renumber, plan.new_position, plan.last,
                       [&](int k, int n) {
                         out << "Renaming: " << k << " -> " << n << '\n' << std::flush;
                       });
  MoveFromTemporaryNames(fs, plan.families, plan.renumber, plan.last,
                         [&](int, int) { out << '.' << std::flush; });

  out << "\nRenaming areas in PELKBMSG.CFG...\n" << std::flush;
  ReplaceTextFile(fs, plan.list_temp, plan.list_name, plan.list_lines);

  out << "\nUpdating PELKFIL.DAT...\n" << std::flush;
  RenumberRecords(fs, plan, out);
  out << '\n'
      << "Remember to run PELK PCFG's Conference Setup for each node to update\n"
      << "Resume/FileInfo/Post pointers!\n"
      << std::flush;
}

void ApplyAreaPlan(FileSystem& fs, const ReorderPlan& plan, std::ostream& out) {
  out << "Updating PELKFIL.DAT...\n" << std::flush;
  RenumberRecords(fs, plan, out);

  out << "Updating PELKFIL.CFG...\n" << std::flush;
  ReplaceTextFile(fs, plan.list_temp, plan.list_name, plan.list_lines);

  out << "Updating PELKFIL.IDX...\n" << std::flush;
  RebuildFileAreaIndex(fs, plan.main_dir, out, true);

  out << "Updating PELKFRES and FILEINFO...\n" << std::flush;
  MoveToTemporaryNames(fs, plan.families, plan.renumber, plan.new_position, plan.last);
  MoveFromTemporaryNames(fs, plan.families, plan.renumber, plan.last);
  out << "Done.\n" << std::flush;
}

}  // namespace

void ApplyReorderPlan(FileSystem& fs, const ReorderPlan& plan, std::ostream& out) {
  if (plan.kind == ReorderKind::kConferences) {
    ApplyConferencePlan(fs, plan, out);
  } else {
    ApplyAreaPlan(fs, plan, out);
  }
}

void WriteDryRun(std::ostream& out, const ReorderPlan& plan) {
  const bool conferences = plan.kind == ReorderKind::kConferences;
  out << (conferences ? "PCORDER" : "PFORDER")
      << " dry run: what the update would do; nothing is changed.\n";

  std::vector<std::string> renames;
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
  if (plan.records_to_renumber) {
    out << *plan.records_to_renumber << " of " << plan.records << '\n';
  } else {
    out << "not counted, of " << plan.records << '\n';
  }
  if (!conferences) out << "The file-area index pelkfil.idx is rebuilt.\n";
  out << std::flush;
}

}  // namespace pelk
