#include "common/file_area_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "formats/area_index.h"
#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "tests/support/startup_board.h"

namespace pelk {
namespace {

using testing::AreaList;
using testing::FileDatabase;
using testing::ReadFile;
using testing::StartupBoard;
using testing::WriteFile;
using testing::WriteText;

constexpr uint16_t kNone = 65535;

// The index as the board defines it, transcribed step by step: for every
// area, read the database from record 0 until the area's first run has
// ended. `dat` holds the records' area numbers. Returns the index's words.
std::vector<uint16_t> ReferenceIndex(const std::vector<uint16_t>& dat, size_t area_count) {
  std::vector<uint16_t> words;
  uint16_t end_record = 0;
  for (size_t a = 0; a < area_count; ++a) {
    uint16_t first = kNone;
    uint16_t last = kNone;
    size_t r = 0;
    while (r < dat.size() && last == kNone) {
      if (first == kNone && dat[r] == a) {
        first = static_cast<uint16_t>(r);
      } else if (first != kNone && dat[r] != a) {
        last = static_cast<uint16_t>(r - 1);
      }
      ++r;
    }
    if (first != kNone && last == kNone) last = static_cast<uint16_t>(dat.size() - 1);
    words.push_back(first);
    words.push_back(last);
    if (last != kNone && last >= end_record) end_record = static_cast<uint16_t>(last + 1);
  }
  words.push_back(end_record);
  words.push_back(kNone);
  return words;
}

std::vector<uint16_t> Words(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> words;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    words.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return words;
}

class FileAreaIndexTest : public ::testing::Test {
 protected:
  void WriteBoard(const std::vector<uint16_t>& dat, size_t area_count) {
    WriteText(board.dir / "pelkfil.cfg", AreaList(area_count));
    WriteFile(board.dir / "MAIN/pelkfil.dat", FileDatabase(dat));
  }
  std::vector<uint16_t> Rebuild(bool force) {
    Context ctx = board.MakeContext(kStateNodeStartUp);
    RebuildFileAreaIndex(ctx, force);
    return Words(ReadFile(board.dir / "MAIN/pelkfil.idx"));
  }
  std::string IndexPath() { return board.dir / "MAIN/pelkfil.idx"; }

  StartupBoard board;
};

TEST_F(FileAreaIndexTest, BoardExamples) {
  struct Case {
    std::vector<uint16_t> dat;
    size_t areas;
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      {{}, 2, {kNone, kNone, kNone, kNone, 0, kNone}},
      {{0, 0, 1, 1, 1}, 3, {0, 1, 2, 4, kNone, kNone, 5, kNone}},
      // Only area 1's first run counts.
      {{1, 0, 0, 1}, 2, {1, 2, 0, 0, 3, kNone}},
      // The last record alone in its area.
      {{0, 0, 1}, 2, {0, 1, 2, 2, 3, kNone}},
      // Records of unlisted areas are not indexed and not counted in EndRecord.
      {{0, 7, 7}, 2, {0, 0, kNone, kNone, 1, kNone}},
      {{0, 1}, 0, {0, kNone}},
  };
  for (const Case& c : cases) {
    WriteBoard(c.dat, c.areas);
    EXPECT_EQ(Rebuild(true), c.expected) << ::testing::PrintToString(c.dat);
    EXPECT_EQ(ReferenceIndex(c.dat, c.areas), c.expected);
  }
}

// Area numbers as runs of random length: sorted or shuffled runs, runs that
// come back, numbers at or above the area count, one record per run.
std::vector<uint16_t> GenerateDatabase(std::mt19937& rng, size_t area_count) {
  std::uniform_int_distribution<int> shape_of(0, 3);
  std::uniform_int_distribution<int> length_of(0, 250);
  std::uniform_int_distribution<int> area_of(0, static_cast<int>(area_count) + 2);
  std::uniform_int_distribution<int> run_length_of(1, 12);
  int shape = shape_of(rng);
  size_t length = shape == 0 ? 0 : static_cast<size_t>(length_of(rng));
  std::vector<uint16_t> dat;
  uint16_t next_sorted = 0;
  while (dat.size() < length) {
    uint16_t area;
    int run = run_length_of(rng);
    switch (shape) {
      case 1:  // areas in ascending order, some skipped
        next_sorted = static_cast<uint16_t>(next_sorted + (rng() % 3 == 0 ? 2 : 1));
        area = next_sorted;
        break;
      case 2:  // runs in any order, repeating
        area = static_cast<uint16_t>(area_of(rng));
        if (rng() % 20 == 0) area = kNone;
        break;
      default:  // every record on its own
        area = static_cast<uint16_t>(area_of(rng));
        run = 1;
        break;
    }
    for (int i = 0; i < run && dat.size() < length; ++i) dat.push_back(area);
  }
  return dat;
}

TEST_F(FileAreaIndexTest, OnePassEqualsThePerAreaScanOnGeneratedBoards) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < 400; ++i) {
    size_t area_count = rng() % 14;
    std::vector<uint16_t> dat = GenerateDatabase(rng, area_count);
    WriteBoard(dat, area_count);
    bool force = i % 2 == 0;
    if (!force) std::remove(IndexPath().c_str());  // missing: rebuilt anyway
    ASSERT_EQ(Rebuild(force), ReferenceIndex(dat, area_count))
        << "case " << i << ", areas " << area_count << ", records "
        << ::testing::PrintToString(dat);
  }
}

TEST_F(FileAreaIndexTest, RightSizeIsLeftAloneUnlessForced) {
  WriteBoard({0, 1, 1}, 2);
  const std::vector<uint8_t> stale(12, 0x55);
  WriteFile(IndexPath(), stale);
  std::remove((board.dir / "MAIN/pelkfil.dat").c_str());  // not even looked at
  Rebuild(false);
  EXPECT_EQ(ReadFile(IndexPath()), stale);

  WriteBoard({0, 1, 1}, 2);
  EXPECT_EQ(Rebuild(true), (std::vector<uint16_t>{0, 0, 1, 2, 3, kNone}));
}

TEST_F(FileAreaIndexTest, WrongSizeIsRebuiltAndCut) {
  const std::vector<uint16_t> expected = {0, 0, 1, 2, 3, kNone};
  for (size_t old_size : {0, 8, 13, 40, 1000}) {
    WriteBoard({0, 1, 1}, 2);
    WriteFile(IndexPath(), std::vector<uint8_t>(old_size, 0x55));
    EXPECT_EQ(Rebuild(false), expected) << old_size;
    EXPECT_EQ(ReadFile(IndexPath()).size(), 12u) << old_size;
  }
}

TEST_F(FileAreaIndexTest, AreaCountIsTheLineCountOfTheAreaList) {
  struct Case {
    std::string text;
    size_t areas;
  };
  const Case cases[] = {
      {"", 0},
      {"One\r\nTwo\r\n", 2},
      {"One\r\nTwo", 2},          // last line without a break
      {"\r\n\r\n\r\n", 3},        // empty lines are areas
      {"One\r\n\x1aTwo\r\n", 1},  // Ctrl-Z ends the file
      {std::string(300, 'x') + "\r\nB\r\n", 2},
  };
  for (const Case& c : cases) {
    WriteText(board.dir / "pelkfil.cfg", c.text);
    WriteFile(board.dir / "MAIN/pelkfil.dat", FileDatabase({0, 1, 2}));
    Context ctx = board.MakeContext(kStateNodeStartUp);
    RebuildFileAreaIndex(ctx, true);
    EXPECT_EQ(ReadFile(IndexPath()).size(), 4 * (c.areas + 1)) << c.text;
  }
}

TEST_F(FileAreaIndexTest, MissingAreaListEndsWithCode68) {
  std::remove((board.dir / "pelkfil.cfg").c_str());
  Context ctx = board.MakeContext(kStateNodeStartUp);
  try {
    RebuildFileAreaIndex(ctx, false);
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.exit_code(), 68);
  }
  EXPECT_EQ(board.out.str(), "Can't find PELKFIL.CFG!\n");
  EXPECT_FALSE(testing::FileExists(IndexPath()));
}

TEST_F(FileAreaIndexTest, MissingDatabaseIsARunTimeError) {
  WriteText(board.dir / "pelkfil.cfg", AreaList(2));
  std::remove((board.dir / "MAIN/pelkfil.dat").c_str());
  Context ctx = board.MakeContext(kStateNodeStartUp);
  try {
    RebuildFileAreaIndex(ctx, true);
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST_F(FileAreaIndexTest, CutShortLastRecordIsNotARecord) {
  WriteBoard({0, 1, 1}, 2);
  auto bytes = FileDatabase({0, 1, 1, 2});
  bytes.resize(3 * FileRecord::kSize + 140);
  WriteFile(board.dir / "MAIN/pelkfil.dat", bytes);
  EXPECT_EQ(Rebuild(true), (std::vector<uint16_t>{0, 0, 1, 2, 3, kNone}));
}

TEST_F(FileAreaIndexTest, AtMost65535RecordsAreIndexed) {
  // 65535 records: the last run ends at record 65534, the highest number
  // the index can hold.
  std::vector<uint16_t> dat(65535, 0);
  std::fill(dat.begin() + 60000, dat.end(), 1);
  WriteBoard(dat, 2);
  EXPECT_EQ(Rebuild(true), (std::vector<uint16_t>{0, 59999, 60000, 65534, 65535, kNone}));

  // One more does not fit: refused before the index is written.
  const std::vector<uint8_t> old_index = ReadFile(IndexPath());
  dat.push_back(1);
  WriteBoard(dat, 2);
  Context ctx = board.MakeContext(kStateNodeStartUp);
  try {
    RebuildFileAreaIndex(ctx, true);
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.exit_code(), 69);
  }
  EXPECT_EQ(board.out.str(),
            "PELKFIL.DAT has 65536 file entries, more than the file-area index can "
            "hold (65535)!\n");
  EXPECT_EQ(ReadFile(IndexPath()), old_index);
}

// Every failed file operation ends the rebuild with a DOS error, except the
// two the rebuild answers itself: a pelkfil.cfg that cannot be opened (exit
// 68) and an index that cannot be opened (created anew). Whatever completes
// holds the right index.
TEST_F(FileAreaIndexTest, EveryFailedOperationIsReported) {
  const std::vector<uint16_t> dat = {2, 0, 0, 1, 2, 2};
  const std::vector<uint16_t> expected = ReferenceIndex(dat, 3);
  for (long k = 1;; ++k) {
    WriteBoard(dat, 3);
    WriteFile(IndexPath(), std::vector<uint8_t>(40, 0x55));
    FaultFileSystem faulty(board.fs);
    faulty.FailAt(k);
    Context ctx(faulty, board.out, {});
    ctx.config = board.config;
    bool completed = false;
    try {
      RebuildFileAreaIndex(ctx, true);
      completed = true;
    } catch (const DosError& e) {
      EXPECT_NE(e.code(), 0);
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.exit_code(), 68) << "operation " << k;
    }
    if (completed) {
      EXPECT_EQ(Words(ReadFile(IndexPath())), expected) << "operation " << k;
    }
    if (faulty.operations() < k) break;  // the fault was never reached
  }
}

}  // namespace
}  // namespace pelk
