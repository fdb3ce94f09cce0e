#include "reorder/file_db_renumber.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "reorder/drag_list.h"
#include "tests/support/reorder_board.h"

namespace pelk {
namespace {

using testing::MakeFileRecord;
using testing::ReorderBoard;

TEST(RenumberRecordConferences, OnlyKindCode4AndOnlyNumbersInTheTable) {
  ReorderBoard board;
  struct Case {
    uint8_t kind;
    uint16_t conference, expected;
  } cases[] = {
      {0, 5, 5},   {2, 5, 5},     {4, 5, 7},         {132, 5, 7},  {130, 5, 5},
      {4, 7, 5},   {4, 30, 30},   {4, 999, 999},     {4, 1000, 1000},
      {4, 65535, 65535},          {0x84 | 0x08, 5, 5},  // kind code 12
  };
  std::vector<FileRecord> records;
  for (const auto& c : cases) records.push_back(MakeFileRecord(c.kind, 3, c.conference));
  board.WriteFileDb(records);
  auto np = IdentityOrder(1000);
  std::swap(np[5], np[7]);

  RenumberRecordConferences(board.fs(), "MAIN\\pelkfil.dat", np);

  auto after = board.ReadFileDb();
  ASSERT_EQ(after.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord expected = records[i];
    expected.Conference = cases[i].expected;
    EXPECT_EQ(after[i], expected) << "record " << i;
  }
}

TEST(RenumberRecordAreas, AllButKindCode2WithCounterEvery16Records) {
  ReorderBoard board;
  struct Case {
    uint8_t kind;
    uint16_t area, expected;
  } cases[] = {
      {0, 0, 1},   {0, 1, 0},     {2, 0, 0},       {130, 1, 1},   {4, 0, 1},
      {132, 1, 0}, {3, 0, 1},     {0, 2, 2},       {0, 7, 7},     {0, 400, 400},
      {0, 401, 401}, {0, 65535, 65535},
  };
  std::vector<FileRecord> records;
  for (const auto& c : cases) records.push_back(MakeFileRecord(c.kind, c.area, 9));
  for (int i = 0; i < 8; ++i) records.push_back(MakeFileRecord(2, 1, 9));  // 20 records
  board.WriteFileDb(records);
  auto np = IdentityOrder(401);
  std::swap(np[0], np[1]);
  std::ostringstream out;

  RenumberRecordAreas(board.fs(), "MAIN\\pelkfil.dat", np, out);

  EXPECT_EQ(out.str(), "0\r16\r");
  auto after = board.ReadFileDb();
  ASSERT_EQ(after.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord expected = records[i];
    if (i < std::size(cases)) expected.AreaNumber = cases[i].expected;
    EXPECT_EQ(after[i], expected) << "record " << i;
  }
}

TEST(RenumberRecordAreas, EmptyFileShowsNoCounter) {
  ReorderBoard board;
  board.WriteFileDb({});
  std::ostringstream out;
  RenumberRecordAreas(board.fs(), "MAIN\\pelkfil.dat", IdentityOrder(401), out);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(board.ReadFileDb().empty());
}

// Changes across block borders, with a block of 4 records: every record
// gets what a record-by-record update gives it.
TEST(PatchFileRecords, BlocksGiveTheSameResultAsOneRecordAtATime) {
  ReorderBoard board;
  std::vector<FileRecord> records;
  for (int i = 0; i < 23; ++i) {
    // Areas 0..4; kind 2 on every third record.
    records.push_back(MakeFileRecord(i % 3 == 0 ? 2 : 0, static_cast<uint16_t>(i % 5), 0,
                                     "F" + std::to_string(i)));
  }
  board.WriteFileDb(records);
  std::vector<uint16_t> np = {4, 3, 2, 1, 0};

  auto file = board.fs().Open("MAIN\\pelkfil.dat", OpenMode::kReadWrite);
  std::vector<uint64_t> seen;
  PatchFileRecords(
      *file,
      [&](uint64_t index, std::span<uint8_t> record) {
        seen.push_back(index);
        if (index % 3 == 0) return false;
        record[FileRecord::kAreaNumberOffset] =
            static_cast<uint8_t>(np[record[FileRecord::kAreaNumberOffset]]);
        return true;
      },
      4);
  file->Close();

  std::vector<uint64_t> all(23);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(seen, all);
  auto after = board.ReadFileDb();
  ASSERT_EQ(after.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord expected = records[i];
    if (i % 3 != 0) expected.AreaNumber = np[expected.AreaNumber];
    EXPECT_EQ(after[i], expected) << "record " << i;
  }
}

// A record cut short at the end fails as a record read does, after the whole
// records before it are done.
TEST(PatchFileRecords, ShortLastRecordIsError100AfterTheWholeRecords) {
  ReorderBoard board;
  std::vector<FileRecord> records(3000, MakeFileRecord(0, 1, 0));
  board.WriteFileDb(records);
  auto bytes = testing::ReadFile(board.Main("pelkfil.dat"));
  bytes.resize(bytes.size() + 20, 0);
  testing::WriteFile(board.Main("pelkfil.dat"), bytes);
  auto np = IdentityOrder(401);
  std::swap(np[0], np[1]);
  std::ostringstream out;
  try {
    RenumberRecordAreas(board.fs(), "MAIN\\pelkfil.dat", np, out);
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), 100);
  }
  auto after = board.ReadFileDb();
  ASSERT_EQ(after.size(), 3000u);
  for (const auto& r : after) ASSERT_EQ(r.AreaNumber, 0);
  EXPECT_EQ(testing::ReadFile(board.Main("pelkfil.dat")).size(), bytes.size());
}

// Unchanged records are not written back, and records are read in large
// blocks rather than one by one.
TEST(PatchFileRecords, WritesOnlyBlocksWithChanges) {
  ReorderBoard board;
  std::vector<FileRecord> records(5000, MakeFileRecord(0, 2, 0));
  records[4500].AreaNumber = 0;
  board.WriteFileDb(records);
  auto np = IdentityOrder(401);
  std::swap(np[0], np[1]);
  FaultFileSystem fs(board.fs());
  fs.set_logging(true);
  std::ostringstream out;

  RenumberRecordAreas(fs, "MAIN\\pelkfil.dat", np, out);

  int writes = 0, reads = 0;
  for (const auto& line : fs.log()) {
    writes += line.find(" write ") != std::string::npos;
    reads += line.find(" read ") != std::string::npos;
  }
  EXPECT_EQ(writes, 1);
  EXPECT_LE(reads, 10);
  EXPECT_EQ(board.ReadFileDb()[4500].AreaNumber, 1);
}

}  // namespace
}  // namespace pelk
