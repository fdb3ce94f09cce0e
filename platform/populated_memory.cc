/*
 * Owns one anonymous private mapping, asked to be populated at once. Moves hand the mapping over
 * and leave the source empty. Release unmaps it, and the destructor or a move assignment calls
 * Release.
 */
#include "platform/populated_memory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace pelk {

PopulatedMemory::PopulatedMemory(size_t bytes) {
  // Zero bytes leaves the object empty, since mmap refuses a length of 0.
  if (bytes == 0) return;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(p);
  size_ = bytes;
}

PopulatedMemory::~PopulatedMemory() { Release(); }

PopulatedMemory::PopulatedMemory(PopulatedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PopulatedMemory& PopulatedMemory::operator=(PopulatedMemory&& other) noexcept {
  // A self-move would otherwise unmap the memory it keeps.
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void PopulatedMemory::Release() {
  // size_ is the mapped length, so the whole mapping is unmapped.
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace pelk
