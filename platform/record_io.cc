/*
 * RecordReader keeps a window [begin_, end_) of unread bytes in a buffer that holds whole records
 * only, refilling it only when less than one record is left. NextRecords builds on Next and then
 * takes every further whole record in the window. BufferedWriter copies small appends into its
 * buffer and writes large ones straight through.
 */
#include "platform/record_io.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_error.h"

namespace pelk {

RecordReader::RecordReader(File& file, size_t record_size, size_t buffer_bytes)
    : file_(file),
      record_size_(record_size),
      capacity_(std::max(buffer_bytes / record_size, size_t{1}) * record_size),
      buf_(new uint8_t[capacity_]) {}

std::span<const uint8_t> RecordReader::Next() {
  if (end_ - begin_ < record_size_) {
    // The partial record is moved to the front, so a whole record always fits after it.
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // ReadSome may return fewer bytes, so reading goes on until a record is complete or the file
    // ends.
    while (end_ < record_size_) {
      size_t n = file_.ReadSome(std::span<uint8_t>(buf_.get() + end_, capacity_ - end_));
      if (n == 0) break;
      end_ += n;
    }
    if (end_ == 0) return {};
    if (end_ < record_size_) throw DosError(kReadPastEnd, "read", file_.path());
  }
  std::span<const uint8_t> record(buf_.get() + begin_, record_size_);
  begin_ += record_size_;
  ++count_;
  return record;
}

std::span<const uint8_t> RecordReader::NextRecords() {
  std::span<const uint8_t> first = Next();
  if (first.empty()) return first;
  // With 5-byte records and capacity 30, a fresh read gives one record from Next and five more
  // here, a 30-byte span.
  const size_t more = (end_ - begin_) / record_size_;
  begin_ += more * record_size_;
  count_ += more;
  return {first.data(), record_size_ * (1 + more)};
}

BufferedWriter::BufferedWriter(File& file, size_t buffer_bytes)
    : file_(file),
      size_(std::max(buffer_bytes, size_t{1})),
      buf_(new uint8_t[size_]) {}

void BufferedWriter::Append(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  // Data that does not fit the room left flushes first. If it is at least a whole buffer, it is
  // written directly without copying.
  if (bytes.size() > size_ - used_) {
    Flush();
    if (bytes.size() >= size_) {
      file_.Write(bytes);
      return;
    }
  }
  std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void BufferedWriter::Flush() {
  if (used_ == 0) return;
  // Emptied first: after a failed write the bytes are not written again.
  size_t pending = used_;
  used_ = 0;
  file_.Write(std::span<const uint8_t>(buf_.get(), pending));
}

}  // namespace pelk
