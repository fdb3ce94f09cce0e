/*
 * Tests the journaled update in a real folder: HostFileSystem works in a TempDir, and
 * FaultFileSystem wraps it where the order of operations is checked through its log. JournalOnDisk
 * decodes whatever journal is left, so each test compares the state after Begin, Mark, Resume or a
 * step with what a later run would find. An interrupted run is made by letting a JournaledUpdate
 * leave its scope without Commit, which leaves the journal behind and frees its lock.
 */
#include "common/journaled_update.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteText;

std::optional<Journal> JournalOnDisk(const TempDir& dir) {
  if (!FileExists(dir / kJournalName)) return std::nullopt;
  // A missing file and a journal that does not decode both give nothing.
  return Journal::Decode(ReadFile(dir / kJournalName));
}

TEST(JournaledUpdateTest, TheJournalIsOnDiskBeforeBeginReturnsAndGoneAfterCommit) {
  TempDir dir;
  testing::MakeDir(dir / "MAIN");
  HostFileSystem host(dir.path());
  FaultFileSystem fs(host);
  fs.set_logging(true);
  auto update = JournaledUpdate::Begin(fs, JournalCommand::kPforder, {1, 2, 3});
  auto on_disk = JournalOnDisk(dir);
  ASSERT_TRUE(on_disk);
  EXPECT_EQ(on_disk->command, static_cast<uint8_t>(JournalCommand::kPforder));
  EXPECT_EQ(on_disk->body, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(update.finishing());
  // The journal's data, then its name, reach the disk before Begin returns.
  std::string log;
  // Each log line's first field, up to the first space, is dropped so that only operations and
  // names are matched.
  for (const auto& line : fs.log()) log += line.substr(line.find(' ') + 1) + "\n";
  EXPECT_NE(log.find("sync pelkutls.jnl\nclose pelkutls.jnl\nsyncdir \n"), std::string::npos)
      << log;

  update.Commit({"MAIN\\"});
  EXPECT_FALSE(FileExists(dir / kJournalName));
  log.clear();
  for (const auto& line : fs.log()) log += line.substr(line.find(' ') + 1) + "\n";
  // Everything written is flushed before the journal goes, and its removal
  // is flushed too.
  EXPECT_NE(log.find("syncall MAIN\\\nsyncall \nerase pelkutls.jnl\nsyncdir \n"),
            std::string::npos)
      << log;
}

TEST(JournaledUpdateTest, MarksSurviveInTheJournalAndATornMarkIsOverwritten) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  {
    auto update = JournaledUpdate::Begin(fs, JournalCommand::kPcorder, {9});
    update.Mark(1);
    EXPECT_TRUE(update.HasMark(1));
    EXPECT_FALSE(update.HasMark(2));
    EXPECT_EQ(JournalOnDisk(dir)->marks, (std::vector<uint16_t>{1}));
  }
  // A mark cut short by a crash.
  std::vector<uint8_t> bytes = ReadFile(dir / kJournalName);
  auto torn = Journal::EncodeMark(2);
  // Five bytes of a second mark make a torn mark; Decode drops it, so only mark 1 is read back.
  bytes.insert(bytes.end(), torn.begin(), torn.begin() + 5);
  testing::WriteFile(dir / kJournalName, bytes);

  auto journal = JournalOnDisk(dir);
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->marks, (std::vector<uint16_t>{1}));
  auto update = JournaledUpdate::Resume(fs, *journal);
  EXPECT_TRUE(update.finishing());
  // Mark 3 is written at valid_length_, over the torn bytes, so the journal decodes to marks 1 and
  // 3 with no trace of 2.
  update.Mark(3);
  EXPECT_EQ(JournalOnDisk(dir)->marks, (std::vector<uint16_t>{1, 3}));
}

TEST(JournaledUpdateTest, ARenameAlreadyDoneIsSkippedOnlyWhenFinishing) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  WriteText(dir / "new", "moved");
  {
    auto fresh = JournaledUpdate::Begin(fs, JournalCommand::kPcorder, {});
    // A first run renames for real: the missing source is an error.
    try {
      RenameStep(fs, fresh, "old", "new");
      FAIL() << "the rename did not fail";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), kFileNotFound);
    }
    // While an update runs, nobody else can take over its journal.
    EXPECT_THROW(JournaledUpdate::Resume(fs, *JournalOnDisk(dir)), DosError);
  }
  auto finishing = JournaledUpdate::Resume(fs, *JournalOnDisk(dir));
  // "old" is gone and "new" exists, so the finishing run takes the rename as done instead of
  // failing.
  EXPECT_NO_THROW(RenameStep(fs, finishing, "old", "new"));
  WriteText(dir / "a", "a");
  // A rename that has not happened still runs when finishing.
  RenameStep(fs, finishing, "a", "b");
  EXPECT_TRUE(FileExists(dir / "b"));
  EXPECT_FALSE(FileExists(dir / "a"));
}

// Adds 1 to the first byte of every 2-byte record.
void Bump(uint64_t, std::span<uint8_t> record) { ++record[0]; }

// Builds a byte vector from a brace list, so the case tables can hold record files inline.
std::vector<uint8_t> Recs(std::initializer_list<uint8_t> b) { return b; }

TEST(JournaledUpdateTest, ARecordFileRewriteIsRecognisedAsDoneOrNotByItsMark) {
  struct Case {
    const char* name;
    bool marked;  // the journal holds the step's mark
    std::optional<std::vector<uint8_t>> temp;  // what the temporary name holds
    std::vector<uint8_t> file, expected;
  };
  // Bump turns records {1,0},{5,0} into {2,0},{6,0}. An unmarked step ignores a torn leftover in
  // data.tmp and rewrites from data.dat. A marked one only moves data.tmp into place, and does
  // nothing when data.tmp is gone.
  const std::vector<Case> cases = {
      {"a first run", false, std::nullopt, Recs({1, 0, 5, 0}), Recs({2, 0, 6, 0})},
      {"cut before the mark, a torn leftover", false, Recs({9}), Recs({1, 0, 5, 0}),
       Recs({2, 0, 6, 0})},
      {"marked, the rename missing", true, Recs({2, 0, 6, 0}), Recs({1, 0, 5, 0}),
       Recs({2, 0, 6, 0})},
      {"marked and renamed: nothing left to do", true, std::nullopt, Recs({2, 0, 6, 0}),
       Recs({2, 0, 6, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    HostFileSystem fs(dir.path());
    testing::WriteFile(dir / "data.dat", c.file);
    if (c.temp) testing::WriteFile(dir / "data.tmp", *c.temp);
    // Every case but the first leaves an interrupted journal, marked or not, and resumes it.
    const bool first_run = std::string(c.name) == "a first run";
    if (!first_run) {
      auto interrupted = JournaledUpdate::Begin(fs, JournalCommand::kPforder, {});
      if (c.marked) interrupted.Mark(1);
    }
    auto update = first_run ? JournaledUpdate::Begin(fs, JournalCommand::kPforder, {})
                            : JournaledUpdate::Resume(fs, *JournalOnDisk(dir));
    RewriteRecordFileStep(fs, update, 1, "data.dat", "data.tmp", 2, Bump);
    EXPECT_EQ(ReadFile(dir / "data.dat"), c.expected);
    EXPECT_FALSE(FileExists(dir / "data.tmp"));
    EXPECT_TRUE(update.HasMark(1));
  }
}

TEST(JournaledUpdateTest, ARewrittenRecordFileStaysTheFileItsLinksLeadTo) {
  TempDir dir;
  testing::MakeDir(dir / "SHARED");
  testing::WriteFile(dir / "SHARED/data.dat", Recs({1, 0}));
  std::filesystem::create_symlink("SHARED/data.dat", dir / "linked.dat");
  testing::WriteFile(dir / "named.dat", Recs({5, 0}));
  std::filesystem::create_hard_link(dir / "named.dat", dir / "SHARED/second.dat");
  HostFileSystem fs(dir.path());
  auto update = JournaledUpdate::Begin(fs, JournalCommand::kPforder, {});
  // linked.dat is a symbolic link, so the temporary file goes beside its target in SHARED and
  // replaces that; the link itself survives.
  RewriteRecordFileStep(fs, update, 1, "linked.dat", "data.tmp", 2, Bump);
  // named.dat has a second hard link, so the new records are copied into the file itself and the
  // link count stays 2.
  RewriteRecordFileStep(fs, update, 2, "named.dat", "data.tmp", 2, Bump);

  EXPECT_TRUE(std::filesystem::is_symlink(dir / "linked.dat"));
  EXPECT_EQ(ReadFile(dir / "SHARED/data.dat"), Recs({2, 0}));
  EXPECT_EQ(ReadFile(dir / "named.dat"), Recs({6, 0}));
  EXPECT_EQ(ReadFile(dir / "SHARED/second.dat"), Recs({6, 0}));
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "named.dat"), 2u);
  EXPECT_FALSE(FileExists(dir / "data.tmp"));
  EXPECT_FALSE(FileExists(dir / "SHARED/data.tmp"));
}

TEST(JournaledUpdateTest, ARecordFileCutShortIsRefusedBeforeAnythingMoves) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  testing::WriteFile(dir / "data.dat", Recs({1, 0, 5}));
  auto update = JournaledUpdate::Begin(fs, JournalCommand::kPforder, {});
  try {
    // Three bytes of 2-byte records leave one byte over: record {1,0} reaches data.tmp, then the
    // tail throws kReadPastEnd, data.tmp is removed and no mark is set.
    RewriteRecordFileStep(fs, update, 1, "data.dat", "data.tmp", 2, Bump);
    FAIL() << "a cut-short record was taken";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
  }
  EXPECT_EQ(ReadFile(dir / "data.dat"), Recs({1, 0, 5}));
  EXPECT_FALSE(FileExists(dir / "data.tmp"));
  EXPECT_FALSE(update.HasMark(1));
}

}  // namespace
}  // namespace pelk
