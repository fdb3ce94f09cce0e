#include "common/board_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

const char kWaitLine[] = "pelkutls: waiting for another pelkutls run in this folder to finish...\n";

// Another process that takes the board's lock in `dir`, and returns once it
// holds it. The process keeps it until a byte comes through `let_go` (or
// forever, for -1) and a few of the waiting run's tries later, then writes
// the file "let-go" and ends.
pid_t HolderProcess(const std::string& dir, int let_go) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    HostFileSystem fs(dir);
    auto lock = fs.TryLock("");
    char byte = '1';
    if (lock == nullptr || ::write(ready[1], &byte, 1) != 1) ::_exit(1);
    if (let_go < 0) {
      for (;;) ::pause();
    }
    if (::read(let_go, &byte, 1) != 1) ::_exit(1);
    ::usleep(300 * 1000);
    testing::WriteText(dir + "/let-go", "");
    ::_exit(0);
  }
  ::close(ready[1]);
  char got = 0;
  if (pid < 0 || ::read(ready[0], &got, 1) != 1) pid = -1;
  ::close(ready[0]);
  return pid;
}

// Standard error that, when flushed, sends a byte down a pipe: the holder
// lets go once the waiting run has said that it waits.
class SignallingBuf : public std::stringbuf {
 public:
  explicit SignallingBuf(int fd) : fd_(fd) {}

 protected:
  int sync() override {
    char byte = 'g';
    return ::write(fd_, &byte, 1) == 1 ? 0 : -1;
  }

 private:
  int fd_;
};

int ExitCode(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(BoardLockTest, TheWaitComesFromTheEnvironment) {
  struct Case {
    const char* value;
    int seconds;
  };
  const Case cases[] = {{nullptr, 60}, {"", 60},  {"0", 0},     {"5", 5},   {"86400", 86400},
                        {"-1", 60},    {"abc", 60}, {"5s", 60}, {"86401", 60}};
  for (const Case& c : cases) {
    EXPECT_EQ(LockWaitSeconds(c.value), c.seconds) << (c.value ? c.value : "(unset)");
  }
}

TEST(BoardLockTest, ASecondRunWaitsSayingSoOnceThenProceeds) {
  testing::TempDir dir;
  int let_go[2];
  ASSERT_EQ(::pipe(let_go), 0);
  pid_t holder = HolderProcess(dir.path(), let_go[0]);
  ASSERT_GT(holder, 0);
  HostFileSystem fs(dir.path());
  SignallingBuf buf(let_go[1]);
  std::ostream err(&buf);
  auto lock = LockBoard(fs, err, 60);
  EXPECT_NE(lock, nullptr);
  // It had the lock only once the holder let go, and said it waits once
  // for all its tries.
  EXPECT_TRUE(testing::FileExists(dir / "let-go"));
  EXPECT_EQ(buf.str(), kWaitLine);
  EXPECT_EQ(ExitCode(holder), 0);
  // Held now: a third run cannot have it.
  EXPECT_EQ(fs.TryLock(""), nullptr);
  ::close(let_go[0]);
  ::close(let_go[1]);
}

TEST(BoardLockTest, GivesUpWithExit96AndAHolderKilledLetsGoAtOnce) {
  testing::TempDir dir;
  pid_t holder = HolderProcess(dir.path(), -1);
  ASSERT_GT(holder, 0);
  HostFileSystem fs(dir.path());
  std::ostringstream err;
  try {
    LockBoard(fs, err, 0);
    ADD_FAILURE() << "had the lock while another process held it";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.exit_code(), 96);
  }
  EXPECT_EQ(err.str(), std::string(kWaitLine) +
                           "pelkutls: gave up after 0 seconds waiting for another pelkutls run in "
                           "this folder; run again when it has finished (PELK_LOCK_WAIT sets the "
                           "wait in seconds)\n");

  ::kill(holder, SIGKILL);
  EXPECT_EQ(ExitCode(holder), 128 + SIGKILL);
  std::ostringstream after;
  EXPECT_NE(LockBoard(fs, after, 0), nullptr);
  EXPECT_EQ(after.str(), "");  // no wait at all
}

}  // namespace
}  // namespace pelk
