/*
 * Writes and reads real files in a temporary folder. The small buffer sizes make records straddle
 * reads and flushes. The tests also check peeking, batches and a cut-short last record.
 */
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
    // 14 records fill 98 bytes, and the 15th does not fit the 2 left, so it forces a flush.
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
  // 64 bytes hold nine 7-byte records, 63 bytes per read.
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

TEST(RecordIoTest, PeekShowsTheComingRecordsThatAreAlreadyBuffered) {
  testing::TempDir dir;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 30; ++i) bytes.insert(bytes.end(), 5, static_cast<uint8_t>(i));
  testing::WriteFile(dir / "r.dat", bytes);
  HostFileSystem fs(dir.path());
  auto f = fs.Open("r.dat", OpenMode::kReadWrite);
  // A capacity of 30 bytes means a peek more than a few records ahead often lands beyond the
  // buffer.
  RecordReader r(*f, 5, 32);  // six records per read
  int shown = 0, not_buffered = 0;
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(r.Next()[0], i);
    for (int k = 0; k < 4; ++k) {
      auto ahead = r.PeekBuffered(k);
      if (ahead.empty()) {
        ++not_buffered;
        continue;
      }
      ASSERT_EQ(ahead.size(), 5u);
      EXPECT_EQ(ahead[0], i + 1 + k) << "record " << i << ", " << k << " ahead";
      ++shown;
    }
  }
  // Both counts must be positive, so peeks were seen inside the buffer and also stopping at its
  // end.
  EXPECT_GT(shown, 0);
  EXPECT_GT(not_buffered, 0);
  // After the last record nothing is buffered, so even the next record is not shown.
  EXPECT_TRUE(r.PeekBuffered().empty());
  EXPECT_TRUE(r.Next().empty());
  EXPECT_EQ(r.count(), 30u);
}

TEST(RecordIoTest, BatchesHandOutEveryRecordOnceInOrder) {
  testing::TempDir dir;
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 30; ++i) bytes.insert(bytes.end(), 5, static_cast<uint8_t>(i));
  testing::WriteFile(dir / "r.dat", bytes);
  HostFileSystem fs(dir.path());
  auto f = fs.Open("r.dat", OpenMode::kRead);
  RecordReader r(*f, 5, 32);  // six records per read
  // One record taken by Next leaves five for the first batch. The later reads give batches of six.
  std::vector<uint8_t> seen = {r.Next()[0]};
  size_t largest = 0;
  for (auto batch = r.NextRecords(); !batch.empty(); batch = r.NextRecords()) {
    ASSERT_EQ(batch.size() % 5, 0u);
    largest = std::max(largest, batch.size() / 5);
    for (size_t at = 0; at < batch.size(); at += 5) seen.push_back(batch[at]);
  }
  EXPECT_EQ(largest, 6u);
  ASSERT_EQ(seen.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(r.count(), 30u);
}

TEST(RecordIoTest, AnIncompleteLastRecordIsAReadError) {
  testing::TempDir dir;
  testing::WriteFile(dir / "r.dat", std::vector<uint8_t>(10, 1));
  HostFileSystem fs(dir.path());
  auto f = fs.Open("r.dat", OpenMode::kReadWrite);
  // The default buffer reads all 10 bytes at once: two 4-byte records, then two bytes left over.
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
