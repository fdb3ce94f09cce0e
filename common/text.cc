/*
 * Gives numbers their decimal and zero-padded text, and upper-cases code page 437 bytes. The
 * padded forms add a power of ten and then drop its leading 1. UpperCase and UpperCaseInPlace read
 * a table filled once from UpperCaseChar, so UpperCaseChar alone decides every mapping.
 */
#include "common/text.h"

#include <array>

namespace pelk {

std::string IntToStr(int32_t value) { return std::to_string(value); }

// For 7, 1007 gives "007". Outside 0 to 999 the result is not three digits: -5 gives 995 and so
// "95".
std::string ThreeDigit(int32_t n) { return IntToStr(n + 1000).substr(1); }

std::string TwoDigit(int32_t n) { return IntToStr(n + 100).substr(1); }

char UpperCaseChar(char c) {
  auto u = static_cast<uint8_t>(c);
  switch (u) {
    case 0x86: return static_cast<char>(0x8F);  // a-ring
    case 0x84: return static_cast<char>(0x8E);  // a-umlaut
    case 0x94: return static_cast<char>(0x99);  // o-umlaut
    case 0x81: return static_cast<char>(0x9A);  // u-umlaut
    case 0x82: return static_cast<char>(0x90);  // e-acute
    case 0x87: return static_cast<char>(0x80);  // c-cedilla
    case 0xA4: return static_cast<char>(0xA5);  // n-tilde
    case 0x91: return static_cast<char>(0x92);  // ae
    default:
      if (u >= 'a' && u <= 'z') return static_cast<char>(u & ~0x20);
      return c;
  }
}

std::string UpperCase(const std::string& text) {
  std::string result = text;
  UpperCaseInPlace(result);
  return result;
}

namespace {

// UpperCaseChar of every byte, looked up instead of decided per character.
struct UpperCaseTable {
  std::array<char, 256> to{};
  UpperCaseTable() {
    for (int b = 0; b < 256; ++b) to[b] = UpperCaseChar(static_cast<char>(b));
  }
};

}  // namespace

void UpperCaseInPlace(std::string& text) {
  // Filled on the first call and reused by every later call.
  static const UpperCaseTable table;
  for (char& c : text) c = table.to[static_cast<uint8_t>(c)];
}

}  // namespace pelk
