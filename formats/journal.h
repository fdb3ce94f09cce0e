// The roll-forward journal "pelkutls.jnl" that a command which changes the
// board writes, flushed, before its first change and removes after its last:
// a journal found on disk means an update was cut short, and the next run
// finishes it from what the journal holds.
//
// Layout (integers little-endian):
//   0   8  magic "PELKJNL1"
//   8   1  command: 1 PT2P, 2 PCORDER, 3 PFORDER, 4 PUPDATE
//   9   3  0
//   12  4  length B of the body
//   16  B  body: the command's plan (its own encoding)
//   16+B 4 CRC-32 of bytes 0 to 15+B
// then any number of marks, 8 bytes each, appended as the update passes
// points that its files alone cannot show:
//   0   2  "MK"
//   2   2  mark number
//   4   4  CRC-32 of the mark's first 4 bytes
// A journal shorter than its body, or whose body checksum is wrong, was cut
// off while it was written, before the update changed anything. A mark that
// is cut short or fails its checksum ends the marks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelk {

inline constexpr const char* kJournalName = "pelkutls.jnl";

enum class JournalCommand : uint8_t {
  kPt2p = 1,
  kPcorder = 2,
  kPforder = 3,
  kPupdate = 4,
};

// "PT2P", "PCORDER", "PFORDER", "PUPDATE"; nothing for any other command
// byte, or none.
std::optional<std::string> JournalCommandName(std::optional<uint8_t> command);

struct Journal {
  static constexpr size_t kHeaderSize = 16;
  static constexpr size_t kMarkSize = 8;

  uint8_t command = 0;
  std::vector<uint8_t> body;
  std::vector<uint16_t> marks;

  // Header, body and checksum (no marks).
  std::vector<uint8_t> Encode() const;
  static std::array<uint8_t, kMarkSize> EncodeMark(uint16_t mark);
  // The journal in `bytes`, or nothing when it is incomplete or its
  // checksum is wrong.
  static std::optional<Journal> Decode(std::span<const uint8_t> bytes);
  // The command byte of a file that starts with the journal's magic, even
  // when the rest is incomplete (for reports); nothing otherwise.
  static std::optional<uint8_t> PeekCommand(std::span<const uint8_t> bytes);
  // The body length that the header in `bytes` gives; nothing when the
  // header is not all there or lacks the magic.
  static std::optional<uint32_t> PeekBodyLength(std::span<const uint8_t> bytes);
};

}  // namespace pelk
