// The reorders' preflight: everything the update will need, checked before
// the first change, so that no failure that can be known in advance comes
// half-way. It runs before the editor (with the order unchanged) and again
// after it, since the board may change while the sysop edits; what it
// refuses does not depend on the order, so a board that passes before the
// editor passes after it unless the board itself changed. It refuses, with
// the run-time error report of the step that would fail, a numbered file
// that must move and is missing, cannot be written or has a case twin, a
// leftover temporary name, a list that cannot be read or replaced, and a
// pelkfil.dat that is missing, read-only, cut short or (PFORDER) too long
// for the index (exit code 69 and its line). The result is the update's
// plan.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "reorder/reorder_plan.h"

namespace pelk {

// What a reorder works on, known before the editor.
struct ReorderSubject {
  ReorderKind kind = ReorderKind::kConferences;
  int last = 0;
  size_t capacity = 0;  // entries of NewPosition
  std::vector<NumberedFiles> families;
  std::string list_name;
  std::string list_temp;
  // PFORDER: the area lines as read, which the update writes in the new
  // order. PCORDER reads its list at planning time.
  std::vector<std::string> lines;
  std::string main_dir;
};

// Checks the board for an update in the order `new_position` and returns
// its plan; throws the refusal (`out` gets the line of exit code 69). With
// `count_records` the plan also holds the number of pelkfil.dat records to
// renumber (a pass over the file).
ReorderPlan PlanReorder(FileSystem& fs, const ReorderSubject& subject,
                        const std::vector<uint16_t>& new_position, std::ostream& out,
                        bool count_records = false);

}  // namespace pelk
