/*
 * Reads the area list, one line per area, stopping the program when it is empty or too long. It
 * then describes the areas as a ReorderSubject and hands that subject, with the new positions, to
 * the shared reorder planning and applying.
 */
#include "reorder/area_reorder.h"

#include "common/temp_names.h"
#include "formats/config_record.h"
#include "platform/dos_error.h"
#include "platform/text_file.h"

namespace pelk {

std::vector<std::string> ReadAreaLines(Context& ctx) {
  auto file = ctx.fs.Open("pelkfil.cfg", OpenMode::kRead);
  // Each line is cut to kAreaLineLength characters.
  std::vector<std::string> lines = ReadAllLines(*file, kAreaLineLength);
  file->Close();
  // An empty list ends the program with exit code 78 and a too-long list with 98.
  if (lines.empty()) {
    ctx.out << "No file areas...\n";
    throw ProgramExit(78);
  }
  if (lines.size() > kAreaCapacity) {
    ctx.out << "You can't have more than 401 file areas (PELKFIL.CFG has "
            << lines.size() << " lines)!\n";
    throw ProgramExit(98);
  }
  return lines;
}

std::vector<NumberedFiles> AreaFiles(const ConfigRecord& config) {
  // Each area has two numbered file families, one in the main folder and one in the info folder.
  return {
      {config.MainDir, "pelkfres.", "____fres.", false},
      {config.InfoDir, "fileinfo.", "____info.", false},
  };
}

ReorderSubject AreaSubject(const Context& ctx, const std::vector<std::string>& lines) {
  ReorderSubject subject;
  subject.kind = ReorderKind::kAreas;
  // last is the index of the last area: ten lines give 9.
  subject.last = static_cast<int>(lines.size()) - 1;
  subject.capacity = kAreaCapacity;
  subject.families = AreaFiles(ctx.config);
  subject.list_name = "pelkfil.cfg";
  subject.list_temp = kAreaListTemp;
  subject.lines = lines;
  subject.main_dir = ctx.config.MainDir;
  return subject;
}

void ApplyAreaOrder(Context& ctx, const std::vector<std::string>& lines,
                    const std::vector<uint16_t>& new_position) {
  // The plan is built in full before anything is applied.
  ApplyReorderPlan(ctx.fs, PlanReorder(ctx.fs, AreaSubject(ctx, lines), new_position, ctx.out),
                   ctx.out);
}

}  // namespace pelk
