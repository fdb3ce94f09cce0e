// The plan a command keeps in its journal's body: fields written one after
// another, integers little-endian, texts and byte strings behind a 32-bit
// length. Each command defines which fields its plan has; this is only the
// coding. A body that ends before a field is read fails with error 13: the
// journal came from another version of the program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pelk {

// Ends the run with error 13 (invalid data) for a journal whose plan this
// version cannot carry out.
[[noreturn]] void UnreadablePlan();

class BodyWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Bytes(std::span<const uint8_t> bytes);
  void Text(const std::string& text);
  void Texts(const std::vector<std::string>& texts);
  void U16s(const std::vector<uint16_t>& values);
  void Bools(const std::vector<bool>& values);

  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class BodyReader {
 public:
  explicit BodyReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  std::vector<uint8_t> Bytes();
  std::string Text();
  std::vector<std::string> Texts();
  std::vector<uint16_t> U16s();
  std::vector<bool> Bools();
  // Fails unless the whole body has been read.
  void ExpectEnd() const;

 private:
  std::span<const uint8_t> Take(size_t n);
  uint32_t Count(size_t item_size);

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace pelk
