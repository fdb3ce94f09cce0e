// Code page 437, the character set of the board's texts and of the PC text
// screen, and Unicode: how each of the 256 screen characters looks in a
// Unicode terminal (the control codes 1 to 31 as the PC's graphic symbols,
// 0 as a blank), and which byte a typed Unicode character stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

char32_t Cp437ToUnicode(uint8_t ch);

// The code page 437 byte that shows `ch`; nothing when it has none.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

// A code page 437 text in UTF-8, each byte as the screen shows it.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace pelk
