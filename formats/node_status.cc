/*
 * Encodes and decodes one node status record, and Initial gives the record with zero values and
 * the text "-".
 */
#include "formats/node_status.h"

#include "formats/coding.h"

namespace pelk {
namespace {
// The text's length byte at offset 4 and its 44 characters fill the record to 4 + 1 + 44 = 49
// bytes.
enum Offset : size_t { kValueA = 0, kValueB = 1, kValueC = 3, kText = 4 };
}  // namespace

NodeStatusRecord NodeStatusRecord::Initial() {
  NodeStatusRecord r;
  r.Text = "-";
  return r;
}

std::array<uint8_t, NodeStatusRecord::kSize> NodeStatusRecord::Encode() const {
  // The buffer is zero-initialized, so bytes past the text stay 0.
  std::array<uint8_t, kSize> bytes{};
  std::span<uint8_t> b(bytes);
  PutU8(b, kValueA, ValueA);
  PutU16(b, kValueB, ValueB);
  PutU8(b, kValueC, ValueC);
  PutString(b, kText, kMaxText, Text);
  return bytes;
}

NodeStatusRecord NodeStatusRecord::Decode(std::span<const uint8_t> b) {
  NodeStatusRecord r;
  r.ValueA = GetU8(b, kValueA);
  r.ValueB = GetU16(b, kValueB);
  r.ValueC = GetU8(b, kValueC);
  r.Text = GetString(b, kText, kMaxText);
  return r;
}

}  // namespace pelk
