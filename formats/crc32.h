// CRC-32 (the polynomial of zlib, PNG and Ethernet), for checksums of the
// program's own files.
#pragma once

#include <cstdint>
#include <span>

namespace pelk {

// The CRC-32 of `bytes`; `crc` continues an earlier value.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace pelk
