#include "common/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/cp437.h"
#include "common/escape_sequence.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

constexpr int kEscapeDelayMs = 25;
// How long an Escape waits for the rest of a sequence that the terminal's
// description does not list, beyond the escape delay above.
constexpr int kEscapeFollowMs = 50;
constexpr wint_t kEscapeKey = 27;

// PC colour number (0 to 7) to curses colour.
constexpr std::array<short, 8> kPcToCurses = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                              COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                              COLOR_YELLOW, COLOR_WHITE};

// PC scan code of a curses function key; 0 when it has none here.
uint8_t ScanCode(wint_t key) {
  switch (key) {
    case KEY_UP: return 72;
    case KEY_DOWN: return 80;
    case KEY_LEFT: return 75;
    case KEY_RIGHT: return 77;
    case KEY_HOME: return 71;
    case KEY_END: return 79;
    case KEY_PPAGE: return 73;
    case KEY_NPAGE: return 81;
    case KEY_IC: return 82;
    case KEY_DC: return 83;
    case KEY_F(11): return 133;
    case KEY_F(12): return 134;
    default:
      if (key >= KEY_F(1) && key <= KEY_F(10)) return static_cast<uint8_t>(59 + key - KEY_F(1));
      return 0;
  }
}

// The user's character type locale; the plain C locale of a session that
// sets none gets C.UTF-8, as today's terminals speak UTF-8.
locale_t TerminalLocale() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  if (loc != static_cast<locale_t>(0) &&
      std::strcmp(nl_langinfo_l(CODESET, loc), "ANSI_X3.4-1968") == 0) {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 != static_cast<locale_t>(0)) {
      freelocale(loc);
      loc = utf8;
    }
  }
  return loc;
}

// Makes `loc` this thread's locale for the lifetime of the scope: ncurses
// converts characters with the current locale, the rest of the program
// keeps the C locale.
class LocaleScope {
 public:
  explicit LocaleScope(locale_t loc)
      : saved_(loc != static_cast<locale_t>(0) ? uselocale(loc) : static_cast<locale_t>(0)) {}
  ~LocaleScope() {
    if (saved_ != static_cast<locale_t>(0)) uselocale(saved_);
  }

 private:
  locale_t saved_;
};

[[noreturn]] void Refuse(std::ostream& out, const std::string& line) {
  out << line << "\n";
  out.flush();
  throw ProgramExit(kNoTerminalExitCode);
}

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

class TerminalConsole : public Console {
 public:
  TerminalConsole(std::ostream& out, FILE* tty, locale_t loc) : out_(out), tty_(tty), locale_(loc) {}
  ~TerminalConsole() override {
    Close();
    if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
  }

  // Starts ncurses on the terminal; false when the terminal type is unknown.
  bool Start() {
    LocaleScope scope(locale_);
    screen_ = newterm(nullptr, tty_, tty_);
    if (screen_ == nullptr) return false;
    set_term(screen_);
    return true;
  }

  void Configure() {
    LocaleScope scope(locale_);
    raw();  // Ctrl-C, Ctrl-\ and Ctrl-Z arrive as keys
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(kEscapeDelayMs);
    curs_set(0);
    colour_ = has_colors() && start_color() == OK;
  }

  // Gives the terminal back: leaves ncurses, restores the terminal modes
  // and closes the terminal. Safe to call twice.
  void Close() {
    if (tty_ == nullptr) return;
    if (screen_ != nullptr) {
      LocaleScope scope(locale_);
      endwin();
      delscreen(screen_);
      screen_ = nullptr;
    }
    std::fclose(tty_);
    tty_ = nullptr;
  }

  uint8_t ReadKey() override {
    if (pending_scan_code_ != 0) {
      const uint8_t scan = pending_scan_code_;
      pending_scan_code_ = 0;
      return scan;
    }
    for (;;) {
      wint_t key = 0;
      int rc;
      {
        LocaleScope scope(locale_);
        errno = 0;
        rc = wget_wch(stdscr, &key);  // blocks until a key comes
      }
      if (rc == ERR) {
        if (errno == EINTR) continue;
        TerminalGone();
      }
      if (rc == KEY_CODE_YES) {
        if (key == KEY_RESIZE) {
          Redraw();
          continue;
        }
        if (key == KEY_ENTER) return 13;
        if (key == KEY_BACKSPACE) return 8;
        const uint8_t scan = ScanCode(key);
        if (scan == 0) continue;
        pending_scan_code_ = scan;
        return 0;
      }
      if (key == kEscapeKey && !IsLoneEscape([&] { return NextWithin(kEscapeFollowMs); })) {
        continue;
      }
      if (key < 32 || key == 127) return static_cast<uint8_t>(key);
      if (auto ch = UnicodeToCp437(key)) return *ch;
    }
  }

  ScreenBuffer& screen() override { return buffer_; }

  void Present() override {
    LocaleScope scope(locale_);
    for (int row = 1; row <= ScreenBuffer::kRows; ++row) {
      for (int column = 1; column <= ScreenBuffer::kColumns; ++column) {
        const Cell& cell = buffer_.at(column, row);
        wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
        cchar_t shown;
        const Look look = LookOf(cell.attr);
        setcchar(&shown, text, look.attrs, look.pair, nullptr);
        // The last cell of the screen reports an error (the cursor cannot
        // move on) but is written.
        mvwadd_wch(stdscr, row - 1, column - 1, &shown);
      }
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  void ResetVideoMode() override {
    buffer_.Clear();
    Present();
  }

 private:
  struct Look {
    attr_t attrs;
    short pair;
  };

  // Colour pair and attributes of a PC attribute byte: foreground in the
  // low four bits (8 and up bright), background in bits 4 to 6.
  Look LookOf(uint8_t attr) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    const bool bright = fg >= 8;
    if (!colour_) {
      return {static_cast<attr_t>((bg != 0 ? A_REVERSE : 0) | (bright ? A_BOLD : 0)), 0};
    }
    const bool many_colours = COLORS >= 16;
    attr_t attrs = (bright && !many_colours) ? A_BOLD : A_NORMAL;
    if (pairs_[attr] == 0 && next_pair_ < COLOR_PAIRS) {
      short curses_fg = kPcToCurses[fg & 7];
      if (bright && many_colours) curses_fg = static_cast<short>(curses_fg + 8);
      init_pair(next_pair_, curses_fg, kPcToCurses[bg]);
      pairs_[attr] = next_pair_++;
    }
    return {attrs, pairs_[attr]};
  }

  // The next input if one comes within `ms` milliseconds.
  std::optional<TerminalInput> NextWithin(int ms) {
    wint_t key = 0;
    int rc;
    {
      LocaleScope scope(locale_);
      wtimeout(stdscr, ms);
      rc = wget_wch(stdscr, &key);
      wtimeout(stdscr, -1);
    }
    if (rc == ERR) return std::nullopt;
    if (rc == KEY_CODE_YES && key == KEY_RESIZE) Redraw();
    return TerminalInput{rc == KEY_CODE_YES, static_cast<uint32_t>(key)};
  }

  void Redraw() {
    {
      LocaleScope scope(locale_);
      clearok(curscr, TRUE);
    }
    Present();
  }

  [[noreturn]] void TerminalGone() {
    Close();
    Refuse(out_, "The terminal went away while the list editor was waiting; "
                 "the order was not changed.");
  }

  std::ostream& out_;
  FILE* tty_;
  locale_t locale_;
  SCREEN* screen_ = nullptr;
  ScreenBuffer buffer_;
  uint8_t pending_scan_code_ = 0;
  bool colour_ = false;
  std::array<short, 256> pairs_{};
  short next_pair_ = 1;
};

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole(std::ostream& out) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Refuse(out, "The list editor needs a terminal, and this program has none (" +
                    std::string(std::strerror(errno)) + " on /dev/tty).");
  }
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0 &&
      (size.ws_col < ScreenBuffer::kColumns || size.ws_row < ScreenBuffer::kRows)) {
    close(fd);
    Refuse(out, "The terminal is " + SizeText(size.ws_col, size.ws_row) +
                    "; the list editor needs at least 80x25.");
  }
  FILE* tty = fdopen(fd, "r+");
  if (tty == nullptr) {
    close(fd);
    Refuse(out, "The list editor cannot use the terminal /dev/tty.");
  }
  const char* type = std::getenv("TERM");
  if (DescribeTerminal(type, fd) == TerminalFit::kCannotDrive) {
    std::fclose(tty);
    Refuse(out, std::string("The terminal type \"") + (type ? type : "") +
                    "\" cannot move the cursor or send cursor keys; the list editor needs a "
                    "full-screen terminal.");
  }
  auto console = std::make_unique<TerminalConsole>(out, tty, TerminalLocale());
  if (!console->Start()) {
    console.reset();
    Refuse(out, std::string("The terminal type \"") + (type ? type : "") +
                    "\" is not known; the list editor needs a full-screen terminal.");
  }
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (columns < ScreenBuffer::kColumns || rows < ScreenBuffer::kRows) {
    console.reset();
    Refuse(out, "The terminal is " + SizeText(columns, rows) +
                    "; the list editor needs at least 80x25.");
  }
  console->Configure();
  return console;
}

}  // namespace pelk
