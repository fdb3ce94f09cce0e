// A reorder's update as plain data. Once the checks have passed and the
// order is known, a ReorderPlan holds everything the update does: the order,
// which numbered files move, the complete new lines of the list, which
// records of pelkfil.dat get new numbers, and the figures a dry run shows.
// ApplyReorderPlan carries it out reading nothing but the files it changes,
// so the same plan can be carried out again later without the
// configuration, the editor or an order file.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "common/journaled_update.h"
#include "platform/file_system.h"
#include "reorder/file_db_renumber.h"
#include "reorder/renumber_files.h"

namespace pelk {

enum class ReorderKind : uint8_t {
  kConferences = 1,  // PCORDER
  kAreas = 2,        // PFORDER
};

// One list line that the update changes, for the dry run. Conference list:
// `from` = `to` = the line's number (from 1), `before` and `after` its old
// and new text (`before` empty and `added` set for the empty further line
// the update appends). Area list: `from` and `to` the area's old and new
// number, `before` = `after` its line.
struct ListChange {
  int from = 0;
  int to = 0;
  std::string before;
  std::string after;
  bool added = false;
};

struct ReorderPlan {
  ReorderKind kind = ReorderKind::kConferences;
  // Items 0 to `last` get new numbers.
  int last = 0;
  // NewPosition: the new number of every old number, for the whole table
  // (1000 conferences or 401 areas); entries beyond `last` hold their own
  // index.
  std::vector<uint16_t> new_position;
  // The files that carry an item's number in their names, and which of
  // them move.
  std::vector<NumberedFiles> families;
  RenumberPlan renumber;
  // The list (a bare name in the current directory), written whole to
  // `list_temp` and put in its place, and its complete new lines.
  std::string list_name;
  std::string list_temp;
  std::vector<std::string> list_lines;
  // The directory prefix of pelkfil.dat (and of the index PFORDER rebuilds),
  // pelkfil.dat's path and the field its records get renumbered in: the
  // Conference of kind-4 records (PCORDER) or the AreaNumber of all records
  // but kind 2 (PFORDER).
  std::string main_dir;
  std::string file_db;
  RenumberedField field = RenumberedField::kConference;

  // Figures of the dry run.
  std::vector<ListChange> list_changes;
  uint64_t records = 0;  // whole records of pelkfil.dat
  // Records that get a new number; counted only for a dry run.
  std::optional<uint64_t> records_to_renumber;
};

// Carries out the update in the fixed order of its command, writing its
// lines to `out`: PCORDER renames in two passes ("Renaming: k -> n", a dot
// per number), rewrites pelkbmsg.cfg and renumbers pelkfil.dat, then the
// reminder; PFORDER renumbers pelkfil.dat (with its counter), rewrites
// pelkfil.cfg, rebuilds the index and renames, then "Done.". The plan goes
// into the journal before the first change (common/journaled_update.h), so
// a crash, kill or failure part-way is finished by the next run.
void ApplyReorderPlan(FileSystem& fs, const ReorderPlan& plan, std::ostream& out);

// Finishes the update of an interrupted PCORDER or PFORDER from its
// journal, writing nothing.
void FinishReorder(FileSystem& fs, JournaledUpdate& update);

// The part of the plan that the update reads, as the journal keeps it (the
// dry run's figures stay out).
std::vector<uint8_t> EncodeReorderPlan(const ReorderPlan& plan);
ReorderPlan DecodeReorderPlan(std::span<const uint8_t> body);

// What the update would do, for --dry-run: each file whose name changes
// (old -> new), each list line that changes, and the number of pelkfil.dat
// records to renumber. Texts of the board in UTF-8.
void WriteDryRun(std::ostream& out, const ReorderPlan& plan);

}  // namespace pelk
