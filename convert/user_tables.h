// The tables PT2P keeps of TAVI's users between its phases: NameTable, the
// users' names as message headers store them, and PointerTable, every
// converted conference's pointer records of the users taken over. Both are
// flat blocks of memory laid out for the phase that reads them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "common/prefetch.h"
#include "formats/conference_pointers.h"
#include "formats/message_header.h"
#include "platform/populated_memory.h"

namespace pelk {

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

}  // namespace pelk
