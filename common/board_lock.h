// One run at a time changes a board: a run that changes it first takes an
// exclusive kernel lock on the board's folder (the current folder), which
// the kernel releases when the process ends however it ends, so no lock file
// is ever left behind. A second run waits for it, saying once on standard
// error what it waits for, and gives up after a while with exit code 96.
#pragma once

#include <memory>
#include <ostream>

#include "platform/file_system.h"

namespace pelk {

inline constexpr int kDefaultLockWaitSeconds = 60;
inline constexpr int kExitLockNotHad = 96;

// How many seconds a run waits for the board's lock, from the value of the
// environment variable PELK_LOCK_WAIT (nullptr when it is not set): a whole
// number of seconds from 0 on; anything else means the default, 60.
int LockWaitSeconds(const char* value);

// Takes the board's lock and holds it while the returned object lives.
// When another run holds it, writes one line on `err` and tries again every
// 50 ms; after `wait_seconds` writes why it gives up and throws
// ProgramExit(96).
std::unique_ptr<Lock> LockBoard(FileSystem& fs, std::ostream& err, int wait_seconds);

}  // namespace pelk
