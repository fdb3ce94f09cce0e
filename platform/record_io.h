// Buffered sequential access to record files. RecordReader hands out one
// fixed-size record at a time from large reads; a last record that is cut
// short fails with error 100, as a DOS record read does. BufferedWriter
// gathers appended bytes and writes them in large blocks; call Flush()
// before closing the file (the destructor does not write). Extend(n) hands
// out room for n more bytes in the buffer, for a record encoded in place.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/file_system.h"

namespace pelk {

class RecordReader {
 public:
  // Reads from the file's current position.
  RecordReader(File& file, size_t record_size, size_t buffer_bytes = 1 << 16);

  // The next record, or an empty span at the end of the file. The span stays
  // valid until the next call.
  std::span<const uint8_t> Next();
  // The records already buffered, at least one (reading more when none
  // is), as one span of whole records; empty at the end of the file. For
  // readers that go through many small records in a tight loop. The span
  // stays valid until the next call.
  std::span<const uint8_t> NextRecords();
  // The record that the (ahead + 1)th call of Next() from now will hand
  // out, when it is already in the buffer (empty otherwise); reads nothing
  // and advances nothing.
  std::span<const uint8_t> PeekBuffered(size_t ahead = 0) const {
    size_t at = begin_ + ahead * record_size_;
    if (at > end_ || end_ - at < record_size_) return {};
    return {buf_.get() + at, record_size_};
  }
  // Number of records handed out so far.
  uint64_t count() const { return count_; }

 private:
  File& file_;
  size_t record_size_;
  size_t capacity_;
  std::unique_ptr<uint8_t[]> buf_;  // left uninitialised: only read bytes are handed out
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t count_ = 0;
};

class BufferedWriter {
 public:
  // Writes at the file's current position.
  explicit BufferedWriter(File& file, size_t buffer_bytes = 1 << 16);

  void Append(std::span<const uint8_t> bytes);
  // Room for the next `n` bytes (at most the buffer size), which the caller
  // fills before any other call.
  std::span<uint8_t> Extend(size_t n) {
    if (n > size_ - used_) Flush();
    std::span<uint8_t> room(buf_.get() + used_, n);
    used_ += n;
    return room;
  }
  void Flush();

 private:
  File& file_;
  size_t size_;
  std::unique_ptr<uint8_t[]> buf_;  // left uninitialised: only written bytes go out
  size_t used_ = 0;
};

}  // namespace pelk
