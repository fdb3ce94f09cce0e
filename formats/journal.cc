/*
 * Writes and reads the journal file: a header with magic, command byte and body length, the body,
 * and a CRC-32 over both. Marks of 8 bytes each follow the checksum, each with its own checksum.
 * Decode accepts a journal only when the whole body and its checksum are present. The Peek
 * functions read the header alone, for files too damaged to decode.
 */
#include "formats/journal.h"

#include <array>
#include <cstring>

#include "formats/coding.h"
#include "formats/crc32.h"

namespace pelk {
namespace {

// Eight characters with no terminating zero, so sizeof kMagic is 8.
constexpr char kMagic[8] = {'P', 'E', 'L', 'K', 'J', 'N', 'L', '1'};
constexpr size_t kCommandOffset = 8;
constexpr size_t kLengthOffset = 12;

bool HasMagic(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

}  // namespace

std::optional<std::string> JournalCommandName(std::optional<uint8_t> command) {
  if (!command) return std::nullopt;
  // A byte outside 1 to 4 matches no case and falls through to the empty result.
  switch (static_cast<JournalCommand>(*command)) {
    case JournalCommand::kPt2p: return "PT2P";
    case JournalCommand::kPcorder: return "PCORDER";
    case JournalCommand::kPforder: return "PFORDER";
    case JournalCommand::kPupdate: return "PUPDATE";
  }
  return std::nullopt;
}

std::vector<uint8_t> Journal::Encode() const {
  // Zero-filled, so the three bytes after the command stay 0.
  std::vector<uint8_t> bytes(kHeaderSize + body.size() + 4, 0);
  std::span<uint8_t> b(bytes);
  std::memcpy(bytes.data(), kMagic, sizeof kMagic);
  PutU8(b, kCommandOffset, command);
  PutU32(b, kLengthOffset, static_cast<uint32_t>(body.size()));
  std::copy(body.begin(), body.end(), bytes.begin() + kHeaderSize);
  const size_t end = kHeaderSize + body.size();
  // The checksum covers header and body together, bytes 0 to end - 1.
  PutU32(b, end, Crc32(b.first(end)));
  return bytes;
}

std::array<uint8_t, Journal::kMarkSize> Journal::EncodeMark(uint16_t mark) {
  std::array<uint8_t, kMarkSize> bytes{};
  bytes[0] = 'M';
  bytes[1] = 'K';
  PutU16(bytes, 2, mark);
  // A mark's checksum covers only "MK" and the mark number.
  PutU32(bytes, 4, Crc32(std::span<const uint8_t>(bytes).first(4)));
  return bytes;
}

std::optional<Journal> Journal::Decode(std::span<const uint8_t> bytes) {
  // 20 bytes is the least a journal can take: a 16-byte header plus an empty body and its
  // checksum.
  if (bytes.size() < kHeaderSize + 4 || !HasMagic(bytes)) return std::nullopt;
  const uint64_t length = GetU32(bytes, kLengthOffset);
  // Size is at least 20 here, so the subtraction cannot wrap; a body of 5 bytes needs at least 25
  // bytes in all.
  if (bytes.size() - kHeaderSize - 4 < length) return std::nullopt;
  const size_t end = kHeaderSize + static_cast<size_t>(length);
  if (GetU32(bytes, end) != Crc32(bytes.first(end))) return std::nullopt;
  Journal journal;
  journal.command = GetU8(bytes, kCommandOffset);
  journal.body.assign(bytes.begin() + kHeaderSize, bytes.begin() + static_cast<ptrdiff_t>(end));
  // Reads whole marks while 8 bytes remain; a trailing partial mark is ignored, and the first bad
  // one stops the scan.
  for (size_t at = end + 4; bytes.size() - at >= kMarkSize; at += kMarkSize) {
    auto mark = bytes.subspan(at, kMarkSize);
    if (mark[0] != 'M' || mark[1] != 'K' || GetU32(mark, 4) != Crc32(mark.first(4))) break;
    journal.marks.push_back(GetU16(mark, 2));
  }
  return journal;
}

std::optional<uint8_t> Journal::PeekCommand(std::span<const uint8_t> bytes) {
  // Needs only the magic and the command byte, so a file cut off after 9 bytes still reports its
  // command.
  if (bytes.size() <= kCommandOffset || !HasMagic(bytes)) return std::nullopt;
  return bytes[kCommandOffset];
}

std::optional<uint32_t> Journal::PeekBodyLength(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize || !HasMagic(bytes)) return std::nullopt;
  return GetU32(bytes, kLengthOffset);
}

}  // namespace pelk
