#include "common/journaled_update.h"

#include <gtest/gtest.h>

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
  bytes.insert(bytes.end(), torn.begin(), torn.begin() + 5);
  testing::WriteFile(dir / kJournalName, bytes);

  auto journal = JournalOnDisk(dir);
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->marks, (std::vector<uint16_t>{1}));
  auto update = JournaledUpdate::Resume(fs, *journal);
  EXPECT_TRUE(update.finishing());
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
  EXPECT_NO_THROW(RenameStep(fs, finishing, "old", "new"));
  WriteText(dir / "a", "a");
  RenameStep(fs, finishing, "a", "b");
  EXPECT_TRUE(FileExists(dir / "b"));
  EXPECT_FALSE(FileExists(dir / "a"));
}

}  // namespace
}  // namespace pelk
