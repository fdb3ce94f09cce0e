// Test support: a Console that plays a fixed list of keys and keeps the
// screen in memory. Running out of keys ends the program like a terminal
// that went away (ProgramExit 1), so a test can never hang.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"
#include "platform/dos_error.h"

namespace pelk::testing {

// Key codes as ReadKey delivers them.
inline constexpr uint8_t kEsc = 27, kSpace = 32;
inline const std::vector<uint8_t> kUp = {0, 72}, kDown = {0, 80};

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::vector<uint8_t> keys) : keys_(std::move(keys)) {}

  uint8_t ReadKey() override {
    if (next_ >= keys_.size()) throw ProgramExit(1);
    return keys_[next_++];
  }
  ScreenBuffer& screen() override { return screen_; }
  void Present() override { ++presents_; }
  void ResetVideoMode() override {
    screen_.Clear();
    ++resets_;
  }

  size_t keys_read() const { return next_; }
  int presents() const { return presents_; }
  int resets() const { return resets_; }
  // Characters of one screen row (1 to 25), 80 of them.
  std::string Row(int row) const {
    std::string s;
    for (int c = 1; c <= ScreenBuffer::kColumns; ++c) {
      s += static_cast<char>(screen_.at(c, row).ch);
    }
    return s;
  }

 private:
  std::vector<uint8_t> keys_;
  size_t next_ = 0;
  ScreenBuffer screen_;
  int presents_ = 0;
  int resets_ = 0;
};

// Keys: concatenates key groups, e.g. Keys({kDown, kDown, {kSpace}, {kEsc}}).
inline std::vector<uint8_t> Keys(std::initializer_list<std::vector<uint8_t>> groups) {
  std::vector<uint8_t> keys;
  for (const auto& g : groups) keys.insert(keys.end(), g.begin(), g.end());
  return keys;
}

}  // namespace pelk::testing
