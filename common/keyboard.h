// The keyboard service: while a KeyboardService lives, the terminal's stop
// keys cannot end the program. Interrupt (Ctrl-C), quit (Ctrl-\) and
// suspend (Ctrl-Z) are ignored, and so is a hang-up, so that a lost terminal
// never cuts a renumbering short halfway; the list editor notices a lost
// terminal by itself. main() creates it before anything else; its
// destructor puts back the dispositions found at installation on every end
// of the program, normal or by an exception.
#pragma once

#include <csignal>
#include <iterator>

namespace pelk {

class KeyboardService {
 public:
  KeyboardService();
  ~KeyboardService();
  KeyboardService(const KeyboardService&) = delete;
  KeyboardService& operator=(const KeyboardService&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGHUP};
  struct sigaction saved_[std::size(kSignals)];
};

}  // namespace pelk
