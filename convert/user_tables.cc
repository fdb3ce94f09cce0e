/*
 * PointerTable gathers users' rows, each holding all of one user's conferences side by side, in a
 * small block. When the block is full, or Finish is called, MoveBlock scatters those rows into
 * memory_, where conference c's run starts at c * capacity_ records. Grow copies every run into a
 * larger buffer at the new stride.
 */
#include "convert/user_tables.h"

#include <cstring>

namespace pelk {

PointerTable::PointerTable(size_t conferences, size_t users, size_t block_users)
    : conferences_(conferences),
      capacity_(users),
      block_users_(std::max(block_users, size_t{1})),
      block_(block_users_ * conferences * PointerRecord::kSize),
      memory_(conferences * users * PointerRecord::kSize) {}

std::span<uint8_t> PointerTable::NextUser() {
  // A full block is moved before a slot is handed out, so in_block_ never exceeds block_users_.
  if (in_block_ == block_users_) MoveBlock();
  size_t row = conferences_ * PointerRecord::kSize;
  return std::span(block_).subspan(in_block_++ * row, row);
}

void PointerTable::Finish() { MoveBlock(); }

void PointerTable::MoveBlock() {
  if (users_ + in_block_ > capacity_) Grow(users_ + in_block_);
  size_t row = conferences_ * PointerRecord::kSize;
  for (size_t c = 0; c < conferences_; ++c) {
    uint8_t* to = memory_.bytes().data() + (c * capacity_ + users_) * PointerRecord::kSize;
    const uint8_t* from = block_.data() + c * PointerRecord::kSize;
    for (size_t k = 0; k < in_block_; ++k) {
      std::memcpy(to + k * PointerRecord::kSize, from + k * row, PointerRecord::kSize);
    }
  }
  users_ += in_block_;
  in_block_ = 0;
}

void PointerTable::Grow(size_t users) {
  // At least doubles. For example, with capacity 1000, 990 users placed and 256 gathered,
  // Grow(1246) gives 2000.
  size_t capacity = std::max(users, capacity_ * 2);
  PopulatedMemory memory(conferences_ * capacity * PointerRecord::kSize);
  for (size_t c = 0; c < conferences_; ++c) {
    auto from = memory_.bytes().subspan(c * capacity_ * PointerRecord::kSize,
                                        users_ * PointerRecord::kSize);
    std::copy(from.begin(), from.end(),
              memory.bytes().begin() + c * capacity * PointerRecord::kSize);
  }
  memory_ = std::move(memory);
  capacity_ = capacity;
}

}  // namespace pelk
