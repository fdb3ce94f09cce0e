// The user phase of PT2P. TAVI's users.dat is read once, from start to
// end: every user that TAVI has not marked (a "/" as fourth name character,
// or byte 169 set) becomes the next record of pelkusr.dat and pelkusr.idx,
// and UserNumberMap records which PELK user number each TAVI user got
// (65535 for one not taken over). What the later phases need of users.dat,
// the names for message headers and every user's entries for the converted
// conferences, stays in memory in TaviUsers, so no later phase reads the
// file again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "common/prefetch.h"
#include "formats/tavi_config.h"
#include "formats/tavi_user.h"
#include "formats/conference_pointers.h"
#include "formats/message_header.h"
#include "formats/user_record.h"
#include "platform/populated_memory.h"

namespace pelk {

constexpr uint16_t kNoUser = 65535;
constexpr size_t kMaxTaviUsers = 16384;

// Users' names as message headers show them (at most 30 characters, as the
// header holds them), each kept as the header's encoded name field in a
// fixed slot of one flat array: a lookup is a single access to memory that
// stays together, a header takes the field as it is, and adding a name
// allocates nothing once the table has its room.
class NameTable {
 public:
  static constexpr size_t kMaxLength = MessageHeader::kNameFieldSize - 1;
  using Field = MessageHeader::NameField;

  NameTable() = default;
  NameTable(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) push_back(name);
  }
  void reserve(size_t n) { slots_.reserve(n); }
  void push_back(std::string_view name) {
    slots_.emplace_back();
    Set(size() - 1, name);
  }
  void Set(size_t n, std::string_view name) { slots_[n].field = MessageHeader::EncodeName(name); }
  size_t size() const { return slots_.size(); }
  // Asks the processor to fetch name n's slot ahead of its use.
  void Prefetch(size_t n) const {
    if (n < size()) PrefetchLine(slots_[n].field.data());
  }
  const Field& field(size_t n) const { return slots_[n].field; }
  std::string_view operator[](size_t n) const {
    const Field& f = slots_[n].field;
    return {reinterpret_cast<const char*>(f.data()) + 1,
            std::min<size_t>(f[0], kMaxLength)};
  }

 private:
  // Aligned so that no slot straddles two cache lines.
  struct alignas(32) Slot {
    Field field{};
  };
  std::vector<Slot> slots_;
};

// The encoded pointer records of every converted conference for every user
// taken over, in PELK user order: conference c's records lie together, as
// msgusr.NNN holds them from its unit 6 on. Users come one at a time with
// all their conferences' records; a few hundred are gathered side by side
// and then moved into the conferences' runs together, so that the table is
// written in long runs rather than four bytes here and there.
class PointerTable {
 public:
  static constexpr size_t kBlockUsers = 256;

  PointerTable() = default;
  // Room for `users` users in each of `conferences` conferences.
  PointerTable(size_t conferences, size_t users, size_t block_users = kBlockUsers);

  size_t conferences() const { return conferences_; }
  // The room for the next user's records, conference 0 first; the table
  // grows when more users come than it had room for.
  std::span<uint8_t> NextUser();
  // Ends the table after the users added so far (moves the last of them
  // into place).
  void Finish();
  size_t users() const { return users_; }
  // Conference c's records of the users added, once the table is finished.
  std::span<const uint8_t> Conference(size_t c) const {
    return memory_.bytes().subspan(c * capacity_ * PointerRecord::kSize,
                                   users_ * PointerRecord::kSize);
  }

 private:
  void MoveBlock();
  void Grow(size_t users);
  size_t conferences_ = 0;
  size_t capacity_ = 0;  // users per conference there is room for
  size_t users_ = 0;     // users moved into place
  size_t block_users_ = kBlockUsers;
  size_t in_block_ = 0;  // users gathered, not yet moved
  std::vector<uint8_t> block_;
  PopulatedMemory memory_;
};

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

// True for a TAVI record that is not taken over.
bool IsSkippedTaviUser(const TaviUserRecord& t);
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
