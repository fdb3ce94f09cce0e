#include "reorder/area_reorder.h"

#include "common/file_area_index.h"
#include "common/temp_names.h"
#include "formats/config_record.h"
#include "platform/dos_error.h"
#include "platform/text_file.h"
#include "reorder/conference_list.h"
#include "reorder/file_db_renumber.h"

namespace pelk {

std::vector<std::string> ReadAreaLines(Context& ctx) {
  auto file = ctx.fs.Open("pelkfil.cfg", OpenMode::kRead);
  std::vector<std::string> lines = ReadAllLines(*file, kAreaLineLength);
  file->Close();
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

std::vector<NumberedFiles> AreaFiles(const Context& ctx) {
  return {
      {ctx.config.MainDir, "pelkfres.", "____fres.", false},
      {ctx.config.InfoDir, "fileinfo.", "____info.", false},
  };
}

void ApplyAreaOrder(Context& ctx, const std::vector<std::string>& lines,
                    const std::vector<uint16_t>& new_position) {
  const int last = static_cast<int>(lines.size()) - 1;
  const auto files = AreaFiles(ctx);
  const RenumberPlan plan = CheckRenumbering(ctx.fs, files, new_position, last);

  ctx.out << "Updating PELKFIL.DAT...\n" << std::flush;
  RenumberRecordAreas(ctx.fs, InDir(ctx.config.MainDir, "pelkfil.dat"), new_position,
                      ctx.out);

  ctx.out << "Updating PELKFIL.CFG...\n" << std::flush;
  std::vector<std::string> ordered(lines.size());
  for (int k = 0; k <= last; ++k) ordered[new_position[k]] = lines[k];
  ReplaceTextFile(ctx.fs, kAreaListTemp, "pelkfil.cfg", ordered);

  ctx.out << "Updating PELKFIL.IDX...\n" << std::flush;
  RebuildFileAreaIndex(ctx, true);

  ctx.out << "Updating PELKFRES and FILEINFO...\n" << std::flush;
  MoveToTemporaryNames(ctx.fs, files, plan, new_position, last);
  MoveFromTemporaryNames(ctx.fs, files, plan, last);
  ctx.out << "Done.\n" << std::flush;
}

}  // namespace pelk
