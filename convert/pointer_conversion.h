// The conference user-pointer phase of PT2P: for each conference 0 to the
// highest, msgusr.0NN gets the conference's name head as TAVI stores it, a
// record for the conference built from TAVI's flag byte and word for it,
// and one record per PELK user, in pelkusr.dat's order, from that user's
// TAVI entry for the conference.
#pragma once

#include "common/context.h"
#include "convert/user_conversion.h"
#include "formats/conference_pointers.h"
#include "formats/tavi_config.h"

namespace pelk {

PointerRecord ConferencePointer(uint8_t tavi_flags, uint16_t tavi_word);
// Inline: the user phase calls it for every user and conference.
inline PointerRecord UserPointer(const TaviConferenceEntry& e) {
  PointerRecord r;
  r.Pointer = e.Pointer >= 0 ? static_cast<uint16_t>(e.Pointer) : 0;
  r.FlagsB = e.Pointer >= 0 ? 0x02 : e.Pointer == -2 ? 0x04 : 0;
  r.FlagsA = static_cast<uint8_t>(e.Flags & 0x03);  // flags 0 and 1 as they are
  return r;
}

void ConvertConferencePointers(Context& ctx, const TaviConfig& tavi,
                               const TaviUsers& users);

}  // namespace pelk
