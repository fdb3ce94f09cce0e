// The terminal type's description, read on its own: term.h defines macros
// (lines, columns, ...) that the rest of the console code must not see.
#include "common/terminal_console.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace pelk {
namespace {

bool HasString(const char* capability) {
  char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

}  // namespace

TerminalFit DescribeTerminal(const char* type, int fd) {
  TERMINAL* saved = cur_term;
  int status = 0;
  if (setupterm(type, fd, &status) != OK) {
    set_curterm(saved);
    return TerminalFit::kUnknown;
  }
  const bool usable = HasString("cup") && HasString("kcuu1") && HasString("kcud1");
  del_curterm(set_curterm(saved));
  return usable ? TerminalFit::kUsable : TerminalFit::kCannotDrive;
}

}  // namespace pelk
