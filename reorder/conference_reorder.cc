#include "reorder/conference_reorder.h"

#include "common/text.h"
#include "formats/conference_pointers.h"
#include "formats/config_record.h"
#include "platform/dos_error.h"
#include "reorder/conference_list.h"
#include "reorder/file_db_renumber.h"

namespace pelk {

void CheckConferenceCount(Context& ctx) {
  int high = ctx.config.HighConference;
  if (high < 23) {
    ctx.out << "You must have at least 24 conferences!\n";
    throw ProgramExit(99);
  }
  if (high >= static_cast<int>(kConferenceCapacity)) {
    ctx.out << "You can't have more than 1000 conferences!\n";
    throw ProgramExit(98);
  }
}

std::vector<std::string> ReadConferenceNames(Context& ctx) {
  std::vector<std::string> names;
  for (int n = 0; n <= ctx.config.HighConference; ++n) {
    auto file = ctx.fs.Open(InDir(ctx.config.MainDir, "msgusr." + ThreeDigit(n)),
                            OpenMode::kReadWrite);
    std::vector<uint8_t> head(ConferenceHead::kSize);
    file->ReadExact(head);
    file->Close();
    names.push_back(ConferenceHead::DecodeName(head));
    ctx.out << n << '\r' << std::flush;
  }
  ctx.out << '\n';
  return names;
}

std::vector<NumberedFiles> ConferenceFiles(const Context& ctx) {
  const std::string& main = ctx.config.MainDir;
  return {
      {main, "msgusr.", "___usr.", true},
      {main, "msgtext.", "___text.", true},
      {main, "msgheade.", "___heade.", true},
      {ctx.config.InfoDir, "areainfo.", "___info.", false},
  };
}

void ApplyConferenceOrder(Context& ctx, const std::vector<uint16_t>& new_position) {
  const int high = ctx.config.HighConference;
  const auto files = ConferenceFiles(ctx);
  CheckRenumbering(ctx.fs, files, new_position, high);

  MoveToTemporaryNames(ctx.fs, files, new_position, high, [&](int k, int n) {
    ctx.out << "Renaming: " << k << " -> " << n << '\n' << std::flush;
  });
  MoveFromTemporaryNames(ctx.fs, files, high,
                         [&](int, int) { ctx.out << '.' << std::flush; });

  ctx.out << "\nRenaming areas in PELKBMSG.CFG...\n" << std::flush;
  RewriteConferenceList(ctx.fs, new_position, high);

  ctx.out << "\nUpdating PELKFIL.DAT...\n" << std::flush;
  RenumberRecordConferences(ctx.fs, InDir(ctx.config.MainDir, "pelkfil.dat"),
                            new_position);
  ctx.out << '\n'
          << "Remember to run PELK PCFG's Conference Setup for each node to update\n"
          << "Resume/FileInfo/Post pointers!\n"
          << std::flush;
}

}  // namespace pelk
