#include "platform/record_io.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

TEST(RecordIoTest, WritesAndReadsRecordsAcrossBufferBoundaries) {
  testing::TempDir dir;
  HostFileSystem fs(dir.path());
  {
    auto f = fs.Create("r.dat");
    BufferedWriter w(*f, 100);  // a small buffer: records straddle flushes
    for (int i = 0; i < 50; ++i) {
      std::vector<uint8_t> rec(7, static_cast<uint8_t>(i));
      w.Append(rec);
    }
    w.Flush();
    f->Close();
  }
  auto f = fs.Open("r.dat", OpenMode::kReadWrite);
  EXPECT_EQ(f->Size(), 350u);
  RecordReader r(*f, 7, 64);
  for (int i = 0; i < 50; ++i) {
    auto rec = r.Next();
    ASSERT_EQ(rec.size(), 7u);
    EXPECT_EQ(rec[0], i);
    EXPECT_EQ(rec[6], i);
  }
  EXPECT_TRUE(r.Next().empty());
  EXPECT_EQ(r.count(), 50u);
}

TEST(RecordIoTest, AnIncompleteLastRecordIsAReadError) {
  testing::TempDir dir;
  testing::WriteFile(dir / "r.dat", std::vector<uint8_t>(10, 1));
  HostFileSystem fs(dir.path());
  auto f = fs.Open("r.dat", OpenMode::kReadWrite);
  RecordReader r(*f, 4);
  r.Next();
  r.Next();
  try {
    r.Next();
    FAIL() << "the two trailing bytes are no record";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
  }
}

}  // namespace
}  // namespace pelk
