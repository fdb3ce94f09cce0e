/*
 * Sets each signal in kSignals to SIG_IGN, saving its previous action at the same index in saved_;
 * the destructor puts each one back.
 */
#include "common/keyboard.h"

namespace pelk {

KeyboardService::KeyboardService() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &ignore, &saved_[i]);
  }
}

KeyboardService::~KeyboardService() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &saved_[i], nullptr);
  }
}

}  // namespace pelk
