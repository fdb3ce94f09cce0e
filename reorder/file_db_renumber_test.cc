/*
 * Tests the renumbering of pelkfil.dat on a scratch board. Records built with MakeFileRecord are
 * written, renumbered by the Renumber helper in a journaled update of their own, then read back
 * and compared with the expected records. The cases cover which kind codes take part for each
 * field, numbers beyond the table, the progress counter, an empty file, results across 9000
 * records, and a short last record that must leave the file as it was.
 */
#include "reorder/file_db_renumber.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/dos_error.h"
#include "reorder/drag_list.h"
#include "tests/support/reorder_board.h"

namespace pelk {
namespace {

using testing::MakeFileRecord;
using testing::ReorderBoard;

// The step as a reorder runs it: a journaled update of its own.
void Renumber(ReorderBoard& board, RenumberedField field, const std::vector<uint16_t>& np,
              std::ostream& out) {
  // The step runs between Begin and Commit, so an exception from the step skips the Commit.
  auto update = JournaledUpdate::Begin(board.fs(), JournalCommand::kPforder, {});
  RenumberFileDatabaseStep(board.fs(), update, 1, "MAIN\\pelkfil.dat", field, np, out);
  update.Commit({"MAIN\\"});
}

TEST(RenumberFileDatabase, ConferencesOnlyOfKindCode4AndOnlyNumbersInTheTable) {
  ReorderBoard board;
  // Kind byte 132 is renumbered like 4, while 130 and 12 are not. With 5 and 7 swapped in a
  // 1000-entry table, 30 and 999 map to themselves, and 1000 and 65535 lie beyond the table.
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
  std::ostringstream out;

  Renumber(board, RenumberedField::kConference, np, out);

  // The conference reorder never writes the counter.
  EXPECT_EQ(out.str(), "");
  auto after = board.ReadFileDb();
  ASSERT_EQ(after.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord expected = records[i];
    expected.Conference = cases[i].expected;
    EXPECT_EQ(after[i], expected) << "record " << i;
  }
  // Only pelkfil.dat remains, so no temporary file is left after Commit.
  EXPECT_EQ(testing::ListDir(board.Main("")), (std::vector<std::string>{"pelkfil.dat"}));
}

TEST(RenumberFileDatabase, AreasOfAllButKindCode2WithACounterEvery16Records) {
  ReorderBoard board;
  // Kinds 0, 3, 4 and 132 swap areas 0 and 1, while kinds 2 and 130 keep theirs. Area 400 maps to
  // itself, and 401 and 65535 lie beyond the 401-entry table.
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
  // Twenty records hold indices 0 to 19, so the counter prints at 0 and 16 only.
  for (int i = 0; i < 8; ++i) records.push_back(MakeFileRecord(2, 1, 9));  // 20 records
  board.WriteFileDb(records);
  auto np = IdentityOrder(401);
  std::swap(np[0], np[1]);
  std::ostringstream out;

  Renumber(board, RenumberedField::kAreaNumber, np, out);

  EXPECT_EQ(out.str(), "0\r16\r");
  auto after = board.ReadFileDb();
  ASSERT_EQ(after.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord expected = records[i];
    if (i < std::size(cases)) expected.AreaNumber = cases[i].expected;
    EXPECT_EQ(after[i], expected) << "record " << i;
  }
}

TEST(RenumberFileDatabase, AnEmptyFileShowsNoCounter) {
  ReorderBoard board;
  board.WriteFileDb({});
  std::ostringstream out;
  // With no records, even the counter for index 0 never prints.
  Renumber(board, RenumberedField::kAreaNumber, IdentityOrder(401), out);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(board.ReadFileDb().empty());
}

// Records read and written a block at a time: every record across the
// blocks' borders gets what a record-by-record update gives it.
TEST(RenumberFileDatabase, BlocksGiveTheSameResultAsOneRecordAtATime) {
  ReorderBoard board;
  std::vector<FileRecord> records;
  for (int i = 0; i < 9000; ++i) {
    // Areas 0..4; kind 2 on every third record.
    records.push_back(MakeFileRecord(i % 3 == 0 ? 2 : 0, static_cast<uint16_t>(i % 5), 0,
                                     "F" + std::to_string(i)));
  }
  board.WriteFileDb(records);
  // The table reverses areas 0 to 4, and kind-2 records (every third, where i % 3 == 0) keep their
  // area. For example, record 1 goes from area 1 to 3, while record 3 stays at area 3.
  std::vector<uint16_t> np = {4, 3, 2, 1, 0};
  std::ostringstream out;

  Renumber(board, RenumberedField::kAreaNumber, np, out);

  auto after = board.ReadFileDb();
  ASSERT_EQ(after.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord expected = records[i];
    if (i % 3 != 0) expected.AreaNumber = np[expected.AreaNumber];
    ASSERT_EQ(after[i], expected) << "record " << i;
  }
}

// A record cut short at the end fails as a record read does, and nothing
// changes: the old file stays, no new one is left behind.
TEST(RenumberFileDatabase, AShortLastRecordIsError100AndNothingChanges) {
  ReorderBoard board;
  std::vector<FileRecord> records(5000, MakeFileRecord(0, 1, 0));
  board.WriteFileDb(records);
  auto bytes = testing::ReadFile(board.Main("pelkfil.dat"));
  // The twenty appended zero bytes leave a cut-short record after the 5000 whole ones.
  bytes.resize(bytes.size() + 20, 0);
  testing::WriteFile(board.Main("pelkfil.dat"), bytes);
  auto np = IdentityOrder(401);
  std::swap(np[0], np[1]);
  std::ostringstream out;
  try {
    Renumber(board, RenumberedField::kAreaNumber, np, out);
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), 100);
  }
  // The file still holds the bytes as extended, and no temporary file remains.
  EXPECT_EQ(testing::ReadFile(board.Main("pelkfil.dat")), bytes);
  EXPECT_EQ(testing::ListDir(board.Main("")), (std::vector<std::string>{"pelkfil.dat"}));
}

}  // namespace
}  // namespace pelk
