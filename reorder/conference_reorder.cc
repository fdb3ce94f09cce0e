/*
 * Supplies the conference side of the reorder. That covers the count check, the names read from
 * each msgusr head, the four file families that move with a conference, and the ReorderSubject
 * that PlanReorder turns into a plan for ApplyReorderPlan.
 */
#include "reorder/conference_reorder.h"

#include "common/temp_names.h"
#include "common/text.h"
#include "formats/conference_pointers.h"
#include "formats/config_record.h"
#include "platform/dos_error.h"

namespace pelk {

void CheckConferenceCount(Context& ctx) {
  int high = ctx.config.HighConference;
  // HighConference is the last number, so 23 means 24 conferences; 1000 or more would not fit the
  // three-digit names.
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
  return ReadConferenceNames(ctx, ctx.out);
}

// Each head must be read in full, and a short file ends with an error. Each count ends in "\r", so
// the counter overwrites itself on one line.
std::vector<std::string> ReadConferenceNames(Context& ctx, std::ostream& counter) {
  std::vector<std::string> names;
  for (int n = 0; n <= ctx.config.HighConference; ++n) {
    auto file = ctx.fs.Open(InDir(ctx.config.MainDir, "msgusr." + ThreeDigit(n)),
                            OpenMode::kReadWrite);
    std::vector<uint8_t> head(ConferenceHead::kSize);
    file->ReadExact(head);
    file->Close();
    names.push_back(ConferenceHead::DecodeName(head));
    counter << n << '\r' << std::flush;
  }
  counter << '\n';
  return names;
}

std::vector<NumberedFiles> ConferenceFiles(const ConfigRecord& config) {
  const std::string& main = config.MainDir;
  return {
      {main, "msgusr.", "___usr.", true},
      {main, "msgtext.", "___text.", true},
      {main, "msgheade.", "___heade.", true},
      {config.InfoDir, "areainfo.", "___info.", false},
  };
}

ReorderSubject ConferenceSubject(const Context& ctx) {
  ReorderSubject subject;
  subject.kind = ReorderKind::kConferences;
  subject.last = ctx.config.HighConference;
  subject.capacity = kConferenceCapacity;
  subject.families = ConferenceFiles(ctx.config);
  subject.list_name = "pelkbmsg.cfg";
  subject.list_temp = kConferenceListTemp;
  subject.main_dir = ctx.config.MainDir;
  return subject;
}

void ApplyConferenceOrder(Context& ctx, const std::vector<uint16_t>& new_position) {
  // PlanReorder does all the checking before anything changes; only then does ApplyReorderPlan
  // carry out the update.
  ApplyReorderPlan(ctx.fs, PlanReorder(ctx.fs, ConferenceSubject(ctx), new_position, ctx.out),
                   ctx.out);
}

}  // namespace pelk
