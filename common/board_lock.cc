/*
 * Reads the lock wait from PELK_LOCK_WAIT's value and takes the board's lock by polling TryLock
 * until a steady-clock deadline, saying only once that it waits.
 */
#include "common/board_lock.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/dos_error.h"

namespace pelk {

int LockWaitSeconds(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultLockWaitSeconds;
  char* end = nullptr;
  // strtol stops at the first non-digit, so "5s" leaves end at 's' and the default is used;
  // negative values and values over a day fall back to the default too.
  long seconds = std::strtol(value, &end, 10);
  // A day at most: a longer wait is a typing error, not a plan.
  if (*end != '\0' || seconds < 0 || seconds > 86400) return kDefaultLockWaitSeconds;
  return static_cast<int>(seconds);
}

std::unique_ptr<Lock> LockBoard(FileSystem& fs, std::ostream& err, int wait_seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(wait_seconds);
  bool said = false;
  for (;;) {
    // The lock is tried before the deadline is checked, so a wait of 0 still makes one try, then
    // says it waits and gives up.
    if (auto lock = fs.TryLock("")) return lock;
    if (!said) {
      err << "pelkutls: waiting for another pelkutls run in this folder to finish...\n";
      err.flush();
      said = true;
    }
    if (Clock::now() >= deadline) {
      err << "pelkutls: gave up after " << wait_seconds
          << " seconds waiting for another pelkutls run in this folder; run again when it"
             " has finished (PELK_LOCK_WAIT sets the wait in seconds)\n";
      err.flush();
      throw ProgramExit(kExitLockNotHad);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace pelk
