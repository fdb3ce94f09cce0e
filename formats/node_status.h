// pelknode., the node status file shared by all nodes of the board: one
// 49-byte record per configured node, record n - 1 for node n. The utility
// only ever writes the initial record (zeros and the text "-"); the meaning
// of the other fields belongs to the BBS.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk {

struct NodeStatusRecord {
  static constexpr size_t kSize = 49;
  static constexpr size_t kMaxText = 44;

  uint8_t ValueA = 0;  // offset 0
  uint16_t ValueB = 0;  // offset 1
  uint8_t ValueC = 0;  // offset 3
  std::string Text;    // offset 4, at most 44 characters

  // The record written for a node that has none yet, or that starts up.
  static NodeStatusRecord Initial();
  std::array<uint8_t, kSize> Encode() const;
  static NodeStatusRecord Decode(std::span<const uint8_t> bytes);
  friend bool operator==(const NodeStatusRecord&, const NodeStatusRecord&) = default;
};

}  // namespace pelk
