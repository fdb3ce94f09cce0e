/*
 * Checks that a live KeyboardService ignores all four stop signals and that its destructor
 * restores the handlers found before, whether the scope ends normally or by an exception.
 */
#include "common/keyboard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace pelk {
namespace {

volatile std::sig_atomic_t interrupts = 0;
void CountInterrupt(int) { interrupts = interrupts + 1; }

using Handler = void (*)(int);

Handler Current(int signal) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(KeyboardServiceTest, StopKeysAreIgnoredWhileInstalledAndRestoredAfter) {
  // A counting handler makes both effects visible: a raised SIGINT is not counted while ignored
  // and is counted once after restoration. The previous handler is put back at the end.
  Handler before = std::signal(SIGINT, CountInterrupt);
  Handler quit_before = Current(SIGQUIT);
  interrupts = 0;
  {
    KeyboardService keyboard;
    EXPECT_EQ(Current(SIGINT), SIG_IGN);
    EXPECT_EQ(Current(SIGQUIT), SIG_IGN);
    EXPECT_EQ(Current(SIGTSTP), SIG_IGN);
    EXPECT_EQ(Current(SIGHUP), SIG_IGN);
    std::raise(SIGINT);  // would end the test program if not ignored
    EXPECT_EQ(interrupts, 0);
  }
  EXPECT_EQ(Current(SIGINT), CountInterrupt);
  EXPECT_EQ(Current(SIGQUIT), quit_before);
  std::raise(SIGINT);
  EXPECT_EQ(interrupts, 1);
  std::signal(SIGINT, before);
}

TEST(KeyboardServiceTest, RestoredWhenAnExceptionLeaves) {
  Handler before = std::signal(SIGTSTP, CountInterrupt);
  try {
    KeyboardService keyboard;
    throw std::runtime_error("run-time error");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Current(SIGTSTP), CountInterrupt);
  std::signal(SIGTSTP, before);
}

}  // namespace
}  // namespace pelk
