#include "formats/conference_pointers.h"

#include "formats/coding.h"

namespace pelk {

// Yields at most 19 characters, whatever the length byte says.
std::string ConferenceHead::DecodeName(std::span<const uint8_t> head) {
  return GetString(head, 0, kMaxName);
}

}  // namespace pelk
