// The user phase of PT2P. TAVI's users.dat is read once, from start to
// end: every user that TAVI has not marked (a "/" as fourth name character,
// or byte 169 set) becomes the next record of pelkusr.dat and pelkusr.idx,
// and UserNumberMap records which PELK user number each TAVI user got
// (65535 for one not taken over). What the later phases need of users.dat,
// the names for message headers and every user's entries for the converted
// conferences, stays in memory in TaviUsers, so no later phase reads the
// file again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "convert/user_tables.h"
#include "formats/tavi_config.h"
#include "formats/tavi_user.h"
#include "formats/user_record.h"

namespace pelk {

constexpr uint16_t kNoUser = 65535;
constexpr size_t kMaxTaviUsers = 16384;

struct TaviUsers {
  // Entry n: the PELK user number of TAVI user n, or kNoUser.
  std::vector<uint16_t> UserNumberMap;
  // Entry n: TAVI user n's name as message headers show it.
  NameTable MessageNames;
  // Every converted conference's pointer records of the users taken over.
  PointerTable pointer_records;

  size_t count() const { return UserNumberMap.size(); }
  // The PELK user of a TAVI user number as a file entry records it: kNoUser
  // for -1 and for a number that names no TAVI user record.
  uint16_t PelkUserOf(int tavi_number) const {
    return tavi_number >= 0 && static_cast<size_t>(tavi_number) < count()
               ? UserNumberMap[tavi_number]
               : kNoUser;
  }
};

// True for a TAVI record that is not taken over: a "/" as the name's fourth
// character (byte 4) or byte 169 set.
inline bool IsSkippedTaviUser(uint8_t name_byte4, uint8_t byte169) {
  return name_byte4 == '/' || byte169 != 0;
}
inline bool IsSkippedTaviUser(const TaviUserRecord& t) {
  return IsSkippedTaviUser(t.NameByte4, t.Byte169);
}
// The PELK record of a TAVI user.
UserRecord ConvertUser(const TaviUserRecord& t);
// The same into `r`, whose strings keep their room; every field that
// ConvertUser sets is set, the others are left as they are.
void ConvertUser(const TaviUserRecord& t, UserRecord& r);
// A TAVI name as a message header shows it: a name whose fourth character
// is "/" loses its first four characters.
std::string_view MessageName(std::string_view tavi_name);

// Writes pelkusr.dat and pelkusr.idx in ctx.config.MainDir; keeps the
// entries of conferences 0 to `high_conference`.
TaviUsers ConvertUsers(Context& ctx, int high_conference);

}  // namespace pelk
