/*
 * Drives PacedFlushBuf through an ostream with a hand-set clock that counts its reads, over a
 * stringbuf that counts the flushes reaching it. The tests check that bytes pass unchanged, that
 * marks wait for the interval while line ends go at once, and how often the clock is read.
 */
#include "platform/paced_output.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pelk {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A string buffer that counts the flushes that reach it.
class CountingBuf : public std::stringbuf {
 public:
  int syncs = 0;

 protected:
  int sync() override {
    ++syncs;
    return 0;
  }
};

struct PacedFixture {
  // The default clock_every of 1 makes every held-back flush read the clock, so the time checks in
  // the tests are exact.
  explicit PacedFixture(int clock_every = 1) : clock_every(clock_every) {}
  int clock_every;
  CountingBuf inner;
  TimePoint now{};
  int clock_reads = 0;
  // Declared after now and clock_reads because its constructor reads the clock once, and both
  // fields must already be initialised.
  PacedFlushBuf paced{&inner, milliseconds(100),
                      [this] {
                        ++clock_reads;
                        return now;
                      },
                      clock_every};
  std::ostream out{&paced};
};

TEST(PacedFlushBufTest, PassesEveryByteInOrder) {
  PacedFixture f;
  f.out << "0\n";
  // Every mark is flushed on its own, as the commands do, yet the bytes must arrive intact.
  for (int i = 0; i < 40; ++i) f.out.put('.').flush();
  f.out << std::string(300, '*') << "\nDone." << std::endl;
  EXPECT_EQ(f.inner.str(), "0\n" + std::string(40, '.') + std::string(300, '*') + "\nDone.\n");
}

TEST(PacedFlushBufTest, MarksWithinTheIntervalWaitAndLinesGoAtOnce) {
  PacedFixture f;
  f.out.put('.').flush();
  f.out.put('.').flush();
  EXPECT_EQ(f.inner.syncs, 0);

  // 99 ms is still short of the 100 ms interval. One more ms reaches it, because only an elapsed
  // time below the interval holds a flush back.
  f.now += milliseconds(99);
  f.out.put('.').flush();
  EXPECT_EQ(f.inner.syncs, 0);

  f.now += milliseconds(1);
  f.out.put('.').flush();
  EXPECT_EQ(f.inner.syncs, 1);
  f.out.put('.').flush();
  EXPECT_EQ(f.inner.syncs, 1);

  f.out << "\n";
  f.out.flush();
  EXPECT_EQ(f.inner.syncs, 2);
  // A CR is not a line end here, so this flush is paced like a dot.
  f.out << "12\r";
  f.out.flush();
  EXPECT_EQ(f.inner.syncs, 2);  // a counter that rewrites its line is a mark too
  EXPECT_EQ(f.inner.str(), ".....\n12\r");
}

TEST(PacedFlushBufTest, ClockIsReadAtEveryNthHeldBackFlush) {
  PacedFixture f(4);
  // Taken after construction, which already read the clock once.
  int reads_at_start = f.clock_reads;
  f.now += milliseconds(500);
  for (int i = 0; i < 3; ++i) f.out.put('.').flush();
  EXPECT_EQ(f.clock_reads, reads_at_start);
  EXPECT_EQ(f.inner.syncs, 0);
  f.out.put('.').flush();  // the fourth: the clock says the interval is over
  EXPECT_EQ(f.clock_reads, reads_at_start + 1);
  EXPECT_EQ(f.inner.syncs, 1);
  for (int i = 0; i < 8; ++i) f.out.put('.').flush();  // clock unchanged: held back
  // Eight held-back flushes with clock_every 4 read the clock twice more, one plus two making
  // three.
  EXPECT_EQ(f.clock_reads, reads_at_start + 3);
  EXPECT_EQ(f.inner.syncs, 1);
  f.out << "\n";
  f.out.flush();  // a line still goes at once
  EXPECT_EQ(f.inner.syncs, 2);
  EXPECT_EQ(f.inner.str(), std::string(12, '.') + "\n");
}

}  // namespace
}  // namespace pelk
