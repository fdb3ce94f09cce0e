// TruncReal48 against a reference in integers: the 40-bit mantissa (with
// its hidden bit) shifted by the exponent, truncated toward zero.
#include <cstdint>
#include <cstring>

#include "formats/tavi_message.h"
#include "fuzz/support/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  pelk::Real48 real;
  std::memcpy(real.data(), data, 6);
  std::optional<int32_t> got = pelk::TruncReal48(real);

  const int exponent = real[0];
  const bool negative = (real[5] & 0x80) != 0;
  std::optional<int64_t> want;
  if (exponent == 0) {
    want = 0;
  } else if (exponent - 129 < 31) {
    uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | (i == 5 ? real[i] & 0x7F : real[i]);
    uint64_t mantissa = (uint64_t{1} << 39) | fraction;
    int shift = 168 - exponent;  // the mantissa's unit is 2^(exponent-129-39)
    uint64_t magnitude = shift >= 64 ? 0 : mantissa >> shift;
    want = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  }
  FUZZ_CHECK(got.has_value() == want.has_value());
  if (got) FUZZ_CHECK(*got == *want);
  return 0;
}
