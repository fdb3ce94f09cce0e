/*
 * Writes one msgusr file per conference, from data already in memory. Each file gets the
 * conference's name head, one conference record, and the per-user pointer records the user phase
 * gathered in users.pointer_records. Nothing is read from TAVI's files here.
 */
#include "convert/pointer_conversion.h"

#include "convert/keep_partial.h"
#include "convert/progress.h"
#include "convert/tavi_files.h"
#include "platform/record_io.h"

namespace pelk {
namespace {

uint8_t Bit(uint8_t flags, int from, int to) {
  // Moves bit `from` of `flags` to bit `to`; for example, Bit(0x04, 2, 4) gives 0x10.
  return static_cast<uint8_t>(((flags >> from) & 1) << to);
}

}  // namespace

PointerRecord ConferencePointer(uint8_t s, uint16_t w) {
  PointerRecord r;
  r.Pointer = w;
  r.FlagsA = Bit(s, 0, 0) | Bit(s, 1, 1);
  r.FlagsB = Bit(s, 2, 4) | Bit(s, 5, 2) | Bit(s, 6, 0) | Bit(s, 7, 5);
  return r;
}

void ConvertConferencePointers(Context& ctx, const TaviConfig& tavi,
                               const TaviUsers& users) {
  // Only the low byte counts, and conference `high` itself is included.
  int high = tavi.HighConference & 0xFF;
  for (int c = 0; c <= high; ++c) {
    ShowLine(ctx.out, IntToStr(c));
    auto file = ctx.fs.Create(InDir(ctx.config.MainDir, ConferencePointersName(c)));
    BufferedWriter out(*file);
    KeepWrittenOnFailure(out, [&] {
      out.Append(tavi.ConferenceNameHeads[c]);
      out.Append(ConferencePointer(tavi.ConferenceFlags[c], tavi.ConferenceWords[c]).Encode());
      // One record for each user the table holds, in the order that table keeps them.
      out.Append(users.pointer_records.Conference(c));
      ShowRecordsRead(ctx.out, users.count());
    });
    out.Flush();
    file->Close();
    ShowLine(ctx.out);
  }
  ShowLine(ctx.out);
}

}  // namespace pelk
