// Telling the Escape key from the rest of a key's escape sequence. A
// terminal sends most special keys as Escape followed at once by more
// characters ("ESC [ 1 ; 5 A" for Ctrl-Up); a sequence the terminal's
// description does not list reaches the program as a lone Escape followed by
// its other characters. Taken at face value that Escape would end the list
// editor and apply an order the sysop never chose. So an Escape counts as
// the key only when nothing follows it within a short wait; otherwise the
// whole sequence is read and dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace pelk {

// One unit of terminal input after an Escape: a character, or a key the
// terminal's description knows (which always ends a sequence).
struct TerminalInput {
  bool key = false;
  uint32_t code = 0;
};

// `next` gives the next unit if one comes within a short wait. Returns true
// when the Escape stands alone (the Escape key); false when it began a
// sequence, which has then been read to its end.
bool IsLoneEscape(const std::function<std::optional<TerminalInput>()>& next);

}  // namespace pelk
