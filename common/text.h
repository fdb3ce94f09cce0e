// Text services shared by every command: the decimal text of a number, the
// fixed-width number forms that conference, file-area and node files carry
// in their names, and upper-casing that knows the accented letters of code
// page 437 used in Nordic texts. Strings hold code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// Decimal text without padding, with a leading minus for negative values.
std::string IntToStr(int32_t value);
// Three-digit form of 0..999 ("007"): the text of n + 1000 without its first
// character.
std::string ThreeDigit(int32_t n);
// Two-digit form of 0..99 ("07").
std::string TwoDigit(int32_t n);
// Upper case of a code page 437 string: a to z, and the letters
// a-ring, a-umlaut, o-umlaut, u-umlaut, e-acute, c-cedilla, n-tilde and ae.
std::string UpperCase(const std::string& text);
void UpperCaseInPlace(std::string& text);
char UpperCaseChar(char c);

}  // namespace pelk
