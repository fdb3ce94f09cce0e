// The list editor's console on a real terminal. It opens the controlling
// terminal (/dev/tty) by itself, so standard output stays free for the
// command's own lines and may go to a file, and shows the 80x25 screen
// buffer there through ncurses: code page 437 characters as the Unicode
// characters they stand for, attributes 7, 31 and 78 in their PC colours.
// Keys come as the PC keyboard gives them (an extended key as 0 and its
// scan code, Escape 27, Space 32, Ctrl-C 3). The terminal is given back
// exactly as it was when the console is destroyed or the terminal is lost.
#pragma once

#include <memory>
#include <ostream>

#include "common/console.h"

namespace pelk {

// Exit code when the editor has no usable terminal, or loses it.
inline constexpr int kNoTerminalExitCode = 97;

// What a terminal type's description offers the list editor, which must
// place the cursor anywhere (cursor addressing) and read the cursor keys.
// "dumb" has neither.
enum class TerminalFit { kUnknown, kCannotDrive, kUsable };
// `type` as in TERM (nullptr: TERM itself); `fd` the terminal, or -1.
TerminalFit DescribeTerminal(const char* type, int fd);

// Opens the terminal console. Without a controlling terminal, with a
// terminal type ncurses does not know or cannot drive (no cursor addressing
// or no cursor keys in its description) or a terminal smaller than 80x25,
// writes one line to `out` and throws ProgramExit(kNoTerminalExitCode)
// before anything is shown. `out` also gets the line when the terminal goes
// away while ReadKey waits (then ProgramExit(kNoTerminalExitCode) too).
std::unique_ptr<Console> OpenTerminalConsole(std::ostream& out);

}  // namespace pelk
