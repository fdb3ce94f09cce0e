// Zeroed memory for a large table that is filled right after it is made:
// all its pages are mapped by the one call that makes it, instead of one
// page fault per 4 KB on first use. Moves, does not copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelk {

class PopulatedMemory {
 public:
  PopulatedMemory() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit PopulatedMemory(size_t bytes);
  ~PopulatedMemory();
  PopulatedMemory(PopulatedMemory&& other) noexcept;
  PopulatedMemory& operator=(PopulatedMemory&& other) noexcept;

  std::span<uint8_t> bytes() { return {data_, size_}; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  void Release();
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace pelk
