/*
 * Checks the finishing of an interrupted update, both by calling FinishInterruptedUpdate on a
 * Context and by running the whole program in a temporary folder. A whole PUPDATE journal must be
 * carried out, committed and removed. One cut short, even one of an unknown command or with an
 * impossible body length, must be removed with the board left as it was. One that cannot be read
 * or carried out must stay, ending the run with a run-time error. The board lock must keep a
 * second run from finishing or changing anything. PupdateJournal gives most cases their journal;
 * RunIn and HeldBoard capture both output streams of a whole run.
 */
#include "app/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/startup.h"
#include "common/journaled_update.h"
#include "formats/journal_body.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/reliability_boards.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::FileExists;
using testing::ListDir;
using testing::ReadFile;
using testing::ReadText;
using testing::TempDir;
using testing::WriteFile;
using testing::WriteText;

// The journal an interrupted PUPDATE leaves: pelkcfg.1 was to become "new".
std::vector<uint8_t> PupdateJournal() {
  // The body holds a file count (1), then the file's name, then the bytes it is to hold.
  BodyWriter w;
  w.U32(1);
  w.Text("pelkcfg.1");
  w.Bytes(std::vector<uint8_t>{'n', 'e', 'w'});
  Journal j;
  j.command = static_cast<uint8_t>(JournalCommand::kPupdate);
  j.body = w.Take();
  // The encoded journal ends with its checksum, so dropping its last byte, as the cases below do,
  // leaves a journal that was never completed.
  return j.Encode();
}

// A whole run's exit code with what it wrote to standard output and standard error.
struct Outcome {
  int code;
  std::string out, err;
};

Outcome RunIn(const TempDir& dir, std::vector<std::string> args) {
  HostFileSystem fs(dir.path());
  std::ostringstream out, err;
  // The console opener gives no console and the lock wait is the default.
  int code = RunProgram(args, fs, out, [] { return std::unique_ptr<Console>(); }, err);
  return {code, out.str(), err.str()};
}

TEST(RecoveryTest, ACompleteJournalIsCarriedOutAndCommitted) {
  TempDir dir;
  WriteText(dir / "pelkcfg.1", "old");
  WriteFile(dir / kJournalName, PupdateJournal());
  HostFileSystem fs(dir.path());
  std::ostringstream out, err;
  // No arguments: FinishInterruptedUpdate reads only the file system and the error stream.
  Context ctx(fs, out, {}, err);

  // The second call finds no journal, since the first removed it once the update was committed.
  EXPECT_EQ(FinishInterruptedUpdate(ctx), JournalCommand::kPupdate);
  EXPECT_EQ(ReadText(dir / "pelkcfg.1"), "new");
  // The journal is gone and nothing else was left behind.
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"pelkcfg.1"}));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "pelkutls: finishing the PUPDATE run that was interrupted (pelkutls.jnl)...\n"
            "pelkutls: the interrupted PUPDATE run is finished.\n");
  // Nothing left to finish.
  EXPECT_EQ(FinishInterruptedUpdate(ctx), std::nullopt);
}

TEST(RecoveryTest, AnIncompleteJournalIsRemovedAndNothingChanges) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"cut off before its checksum was written",
       [](const std::string& path) {
         // Cut by one byte, the checksum is incomplete; the command byte can still be read, so the
         // message names PUPDATE.
         std::vector<uint8_t> journal = PupdateJournal();
         journal.pop_back();
         WriteFile(path, journal);
       },
       "of a PUPDATE run"},
      {"of a command this version does not know",
       [](const std::string& path) {
         Journal j;
         // 77 has no command name, so the message falls back to "an earlier run".
         j.command = 77;
         std::vector<uint8_t> journal = j.Encode();
         journal.pop_back();
         WriteFile(path, journal);
       },
       "of an earlier run"},
      // A header that gives a body of 4 GB, in a file of 5 GB (sparse): read
      // no further than the header.
      {"whose header gives a body larger than any plan",
       [](const std::string& path) {
         std::vector<uint8_t> journal = PupdateJournal();
         // These four bytes become the 4 GB body length that the comment above describes.
         for (int i = 12; i < 16; ++i) journal[i] = 0xFF;
         WriteFile(path, journal);
         // The file is now long enough for such a body; it must still count as incomplete, and it
         // must be judged without reading past the header.
         std::filesystem::resize_file(path, uint64_t{5} << 30);
       },
       "of a PUPDATE run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteText(dir / "pelkcfg.1", "old");
    c.make(dir / kJournalName);
    HostFileSystem fs(dir.path());
    std::ostringstream out, err;
    Context ctx(fs, out, {}, err);

    // Each case starts from a fresh folder and must end with no journal and pelkcfg.1 still "old".
    EXPECT_EQ(FinishInterruptedUpdate(ctx), std::nullopt);
    EXPECT_EQ(ReadText(dir / "pelkcfg.1"), "old");
    EXPECT_FALSE(FileExists(dir / kJournalName));
    EXPECT_NE(err.str().find(std::string("removed the unfinished journal ") + c.said +
                             " that was cut off before its first change"),
              std::string::npos)
        << err.str();
  }
}

// Whatever follows a whole journal's marks (a sparse tail of 5 GB here) is
// not read: the update is carried out.
TEST(RecoveryTest, AWholeJournalIsReadNoFurtherThanItsMarks) {
  TempDir dir;
  WriteText(dir / "pelkcfg.1", "old");
  WriteFile(dir / kJournalName, PupdateJournal());
  // The zero tail makes the file far longer than its journal; the journal is still whole, so the
  // update is carried out.
  std::filesystem::resize_file(dir / kJournalName, uint64_t{5} << 30);
  HostFileSystem fs(dir.path());
  std::ostringstream out, err;
  Context ctx(fs, out, {}, err);

  EXPECT_EQ(FinishInterruptedUpdate(ctx), JournalCommand::kPupdate);
  EXPECT_EQ(ReadText(dir / "pelkcfg.1"), "new");
  EXPECT_FALSE(FileExists(dir / kJournalName));
}

TEST(RecoveryTest, AJournalThatCannotBeCarriedOutStaysForTheNextRun) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;
    int code;
  };
  const std::vector<Case> cases = {
      {"a command this version does not know",
       [](const TempDir& dir) {
         // Unlike the unknown command above, this journal is whole, so it is not treated as cut
         // off: it is an unreadable plan and must stay.
         Journal j;
         j.command = 77;
         WriteFile(dir / kJournalName, j.Encode());
       },
       kInvalidData},
      {"a plan cut inside its fields",
       [](const TempDir& dir) {
         Journal j;
         j.command = static_cast<uint8_t>(JournalCommand::kPupdate);
         j.body = {5, 0, 0, 0};  // five files, none there
         WriteFile(dir / kJournalName, j.Encode());
       },
       kInvalidData},
      {"a folder in the journal's place",
       [](const TempDir& dir) { testing::MakeDir(dir / kJournalName); }, kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteText(dir / "pelkcfg.1", "old");
    c.make(dir);
    // PUPDATE H gets past option parsing, so the journal is met while the board is locked and
    // finished.
    Outcome r = RunIn(dir, {"PUPDATE", "H"});
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.out.find("Runtime error "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("an unknown command"), std::string::npos) << r.err;
    EXPECT_TRUE(FileExists(dir / kJournalName));
    EXPECT_EQ(ReadText(dir / "pelkcfg.1"), "old");
  }
}

TEST(RecoveryTest, TheReordersAndPt2pEndAfterFinishingTheOthersGoOn) {
  // PT2P would refuse its missing parameter; the node start-up and PUPDATE
  // carry on with their own work after the journal is done.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* out;
  };
  // After the journal is finished, PT2P and PFORDER end with exit code 0. PUPDATE without a letter
  // goes on to its usage refusal (14), and the node start-up reads the three-byte pelkcfg.1 and
  // fails with error 100.
  const std::vector<Case> cases = {
      {{"PT2P", "tavi.cfg"}, 0, ""},
      {{"pforder"}, 0, ""},
      {{"PUPDATE"}, 14, "\nUsage: PELK PUPDATE [A-H]\n"},
      // The node start-up then loads the three bytes the journal wrote.
      {{"1"}, 100, "Runtime error 100: read pelkcfg.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    WriteText(dir / "pelkcfg.1", "old");
    WriteFile(dir / kJournalName, PupdateJournal());
    Outcome r = RunIn(dir, c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_TRUE(r.out.starts_with(c.out)) << r.out;
    EXPECT_NE(r.err.find("is finished"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir / kJournalName));
  }
}

TEST(RecoveryTest, ARunThatChangesNothingLeavesTheJournalAndSaysSo) {
  TempDir dir;
  // The journal below stands in the way of a PFORDER run that only lists or previews.
  testing::BuildReorderBoard(dir.path(), 24, 2);
  WriteFile(dir / kJournalName, PupdateJournal());
  for (const char* option : {"--list", "--dry-run"}) {
    SCOPED_TRACE(option);
    auto before = testing::SnapshotTree(dir.path());
    Outcome r = RunIn(dir, {"PFORDER", option});
    // Neither option locks or finishes the journal; the pending update stops the run with code 95
    // and the tree is compared before and after.
    EXPECT_EQ(r.code, 95);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("an interrupted PUPDATE is pending"), std::string::npos)
        << r.err;
    EXPECT_EQ(testing::SnapshotTree(dir.path()), before);
  }
}

// A board whose PUPDATE was cut short, held by another run.
struct HeldBoard {
  TempDir dir;
  std::unique_ptr<Lock> lock;

  HeldBoard() {
    WriteText(dir / "pelkcfg.1", "old");
    WriteFile(dir / kJournalName, PupdateJournal());
    // The lock is taken through a second HostFileSystem and held until `lock` is reset or the
    // object goes.
    lock = HostFileSystem(dir.path()).TryLock("");
  }
  // Runs the program without waiting for the lock.
  Outcome Run(const std::vector<std::string>& args) {
    HostFileSystem fs(dir.path());
    std::ostringstream out, err;
    // No console opener, no standard input, and a lock wait of 0 seconds, so a held board fails at
    // once.
    int code = RunProgram(args, fs, out, {}, err, nullptr, 0);
    return {code, out.str(), err.str()};
  }
};

TEST(RecoveryTest, OneRunAtATimeChangesTheBoard) {
  HeldBoard b;
  ASSERT_TRUE(b.lock);
  // Another run holds the board: this one waits no longer than it is told,
  // and neither finishes the journal nor upgrades anything.
  Outcome r = b.Run({"PUPDATE", "H"});
  // Code 96 with a "waiting" message: the lock was not had, so the journal and pelkcfg.1 stay.
  EXPECT_EQ(r.code, 96);
  EXPECT_NE(r.err.find("waiting"), std::string::npos) << r.err;
  EXPECT_TRUE(FileExists(b.dir / kJournalName));
  EXPECT_EQ(ReadText(b.dir / "pelkcfg.1"), "old");
  // Once it is free, the next run goes ahead.
  b.lock.reset();
  // With the lock free the journal is finished and removed, whatever PUPDATE H then makes of the
  // three-byte file.
  EXPECT_EQ(RunIn(b.dir, {"PUPDATE", "H"}).code, 16);
  EXPECT_FALSE(FileExists(b.dir / kJournalName));
}

// A mistake on the command line ends the run at once: it neither waits for
// the board nor finishes the update pending there.
TEST(RecoveryTest, CommandLineMistakesEndBeforeTheLockAndTheJournal) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  // Options are read before the lock: a missing parameter, a misspelt option, two files and an
  // order file that is not there each end with 1, and --help with 0.
  const std::vector<Case> cases = {
      {{"PT2P"}, 1},
      {{"PT2P", "tavi.cfg", "--dry-rn"}, 1},
      {{"PT2P", "--help"}, 0},
      {{"PT2P", "a.cfg", "b.cfg"}, 1},
      {{"PCORDER", "--lst"}, 1},
      {{"PFORDER", "--order", "no-such-file"}, 1},
  };
  for (const Case& c : cases) {
    // The trace names the command and its first option, if any.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    HeldBoard b;
    ASSERT_TRUE(b.lock);
    Outcome r = b.Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_EQ(r.err.find("waiting"), std::string::npos) << r.err;
    EXPECT_TRUE(FileExists(b.dir / kJournalName));
    EXPECT_EQ(ReadText(b.dir / "pelkcfg.1"), "old");
  }
}

}  // namespace
}  // namespace pelk
