/*
 * Provides the field coding for a journal body: BodyWriter appends integers, byte strings, texts
 * and lists to a growing buffer, and BodyReader consumes them in the same order. Lists and strings
 * carry a 32-bit count in front. Every read checks the bytes left first and ends the run with
 * invalid data when the body is short, and ExpectEnd rejects leftovers.
 */
#include "formats/journal_body.h"

#include "formats/coding.h"
#include "formats/journal.h"
#include "platform/dos_error.h"

namespace pelk {

// Thrown with kInvalidData and the journal's name, so the failure names the file it came from.
void UnreadablePlan() {
  throw DosError(kInvalidData, "read", kJournalName,
                 "its plan is not one this version of pelkutls can carry out");
}

void BodyWriter::U16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void BodyWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void BodyWriter::Bytes(std::span<const uint8_t> bytes) {
  // The 32-bit length comes first so the reader knows how many bytes to take.
  U32(static_cast<uint32_t>(bytes.size()));
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void BodyWriter::Text(const std::string& text) {
  // A text is coded exactly like a byte string of its characters.
  Bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void BodyWriter::Texts(const std::vector<std::string>& texts) {
  // The count of texts comes first, then each text with its own length.
  U32(static_cast<uint32_t>(texts.size()));
  for (const auto& t : texts) Text(t);
}

void BodyWriter::U16s(const std::vector<uint16_t>& values) {
  U32(static_cast<uint32_t>(values.size()));
  for (uint16_t v : values) U16(v);
}

void BodyWriter::Bools(const std::vector<bool>& values) {
  U32(static_cast<uint32_t>(values.size()));
  // One byte per value, 1 or 0.
  for (bool v : values) U8(v ? 1 : 0);
}

std::span<const uint8_t> BodyReader::Take(size_t n) {
  // at_ never passes bytes_.size(), so the subtraction cannot wrap.
  if (bytes_.size() - at_ < n) UnreadablePlan();
  auto part = bytes_.subspan(at_, n);
  at_ += n;
  return part;
}

// A count of items of `item_size` bytes each, checked against what is left,
// so that a bad count never makes a huge allocation.
uint32_t BodyReader::Count(size_t item_size) {
  uint32_t n = U32();
  // With 10 bytes left, Texts (item size 4) fails for any count above 2. Item size 0 skips the
  // check.
  if (item_size != 0 && (bytes_.size() - at_) / item_size < n) UnreadablePlan();
  return n;
}

uint8_t BodyReader::U8() { return Take(1)[0]; }
uint16_t BodyReader::U16() { return GetU16(Take(2), 0); }
uint32_t BodyReader::U32() { return GetU32(Take(4), 0); }

std::vector<uint8_t> BodyReader::Bytes() {
  auto part = Take(Count(1));
  return {part.begin(), part.end()};
}

std::string BodyReader::Text() {
  auto part = Take(Count(1));
  return {part.begin(), part.end()};
}

std::vector<std::string> BodyReader::Texts() {
  uint32_t n = Count(4);
  std::vector<std::string> texts;
  // Reserving is bounded because Count has checked n against the bytes left.
  texts.reserve(n);
  for (uint32_t i = 0; i < n; ++i) texts.push_back(Text());
  return texts;
}

std::vector<uint16_t> BodyReader::U16s() {
  uint32_t n = Count(2);
  std::vector<uint16_t> values(n);
  for (auto& v : values) v = U16();
  return values;
}

std::vector<bool> BodyReader::Bools() {
  uint32_t n = Count(1);
  std::vector<bool> values(n);
  // Any nonzero byte reads as true.
  for (uint32_t i = 0; i < n; ++i) values[i] = U8() != 0;
  return values;
}

void BodyReader::ExpectEnd() const {
  // Bytes left unread mean the plan holds fields this version does not know.
  if (at_ != bytes_.size()) UnreadablePlan();
}

}  // namespace pelk
