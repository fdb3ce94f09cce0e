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
  CountingBuf inner;
  TimePoint now{};
  PacedFlushBuf paced{&inner, milliseconds(100), [this] { return now; }};
  std::ostream out{&paced};
};

TEST(PacedFlushBufTest, PassesEveryByteInOrder) {
  PacedFixture f;
  f.out << "0\n";
  for (int i = 0; i < 40; ++i) f.out.put('.').flush();
  f.out << std::string(300, '*') << "\nDone." << std::endl;
  EXPECT_EQ(f.inner.str(), "0\n" + std::string(40, '.') + std::string(300, '*') + "\nDone.\n");
}

TEST(PacedFlushBufTest, MarksWithinTheIntervalWaitAndLinesGoAtOnce) {
  PacedFixture f;
  f.out.put('.').flush();
  f.out.put('.').flush();
  EXPECT_EQ(f.inner.syncs, 0);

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
  f.out << "12\r";
  f.out.flush();
  EXPECT_EQ(f.inner.syncs, 2);  // a counter that rewrites its line is a mark too
  EXPECT_EQ(f.inner.str(), ".....\n12\r");
}

}  // namespace
}  // namespace pelk
