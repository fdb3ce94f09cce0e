#include "common/escape_sequence.h"

namespace pelk {

bool IsLoneEscape(const std::function<std::optional<TerminalInput>()>& next) {
  std::optional<TerminalInput> first = next();
  if (!first) return true;
  if (first->key) return false;
  if (first->code == '[') {
    // A control sequence: parameter and intermediate characters up to a
    // final character from "@" to "~".
    while (std::optional<TerminalInput> unit = next()) {
      if (unit->key || (unit->code >= 0x40 && unit->code <= 0x7E)) break;
      if (unit->code < 0x20 || unit->code > 0x3F) break;
    }
  } else if (first->code == 'O') {
    next();  // a single shift: one more character names the key
  }
  // Anything else is a key pressed with Alt (Escape and the character).
  return false;
}

}  // namespace pelk
