/*
 * Tests ReplaceFileContent and FileReplacement on a real folder tree through HostFileSystem. Drive
 * C: maps to drive/, the current folder is drive/NODE1, and outside/ lies beyond the drive.
 * Symbolic and hard links are made with host calls. FaultFileSystem wraps the host file system to
 * log every operation or to fail the k-th one.
 */
#include "common/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::ListDir;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// lstat rather than stat, so a symbolic link reports itself and S_ISLNK can see it.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// drive/NODE1 is the current folder of drive C:; drive/SHARED holds what
// the nodes share; outside/ lies beside the drive.
struct Board {
  TempDir top;
  Board() {
    for (const char* d : {"drive/NODE1", "drive/SHARED", "outside"}) {
      fs::create_directories(top / d);
    }
    WriteText(top / "outside/victim.txt", "not the board's");
  }
  std::string operator/(const std::string& rel) const { return top / rel; }
  HostFileSystem Fs() const {
    std::array<std::string, 26> drives;
    // Only C: gets a host folder; the current folder lies inside it.
    drives['C' - 'A'] = top / "drive";
    return HostFileSystem(top / "drive/NODE1", drives);
  }
};

TEST(ReplaceFileTest, ALinkedListHasItsTargetReplacedAndStaysALink) {
  Board b;
  WriteText(b / "drive/SHARED/list.cfg", "old");
  // The link is relative and resolves inside the drive, so it is replaced through rather than
  // refused.
  fs::create_symlink("../SHARED/list.cfg", b / "drive/NODE1/list.cfg");
  HostFileSystem fs = b.Fs();
  ReplaceFileContent(fs, "list.cfg", "list.tmp", Bytes("new"));
  EXPECT_TRUE(S_ISLNK(StatOf(b / "drive/NODE1/list.cfg").st_mode));
  EXPECT_EQ(ReadText(b / "drive/SHARED/list.cfg"), "new");
  // The temporary file was made beside the target in SHARED and is gone after the rename.
  EXPECT_EQ(ListDir(b / "drive/SHARED"), std::vector<std::string>{"list.cfg"});
  EXPECT_EQ(ListDir(b / "drive/NODE1"), std::vector<std::string>{"list.cfg"});
}

TEST(ReplaceFileTest, AHardLinkedFileIsRewrittenInPlaceForAllItsNames) {
  Board b;
  WriteText(b / "drive/NODE1/pelkcfg.1", "old contents");
  ASSERT_EQ(::link((b / "drive/NODE1/pelkcfg.1").c_str(), (b / "drive/SHARED/node1.cfg").c_str()),
            0);
  // An unchanged inode shows that the file was rewritten in place, not renamed over.
  ino_t inode = StatOf(b / "drive/NODE1/pelkcfg.1").st_ino;
  HostFileSystem fs = b.Fs();
  ReplaceFileContent(fs, "pelkcfg.1", "pelksave.tmp", Bytes("new"));
  EXPECT_EQ(ReadText(b / "drive/NODE1/pelkcfg.1"), "new");
  EXPECT_EQ(ReadText(b / "drive/SHARED/node1.cfg"), "new");
  EXPECT_EQ(StatOf(b / "drive/NODE1/pelkcfg.1").st_ino, inode);
  EXPECT_EQ(ListDir(b / "drive/NODE1"), std::vector<std::string>{"pelkcfg.1"});
}

TEST(ReplaceFileTest, ALinkAtTheTemporaryNameIsRemovedNotWrittenThrough) {
  Board b;
  WriteText(b / "drive/NODE1/list.cfg", "old");
  // The link sits at the upper-case form of the temporary name. The test expects the link gone and
  // the victim unchanged, so making the temporary file must remove the link, not write through it.
  fs::create_symlink(b / "outside/victim.txt", b / "drive/NODE1/LIST.TMP");
  HostFileSystem fs = b.Fs();
  ReplaceFileContent(fs, "list.cfg", "list.tmp", Bytes("new"));
  EXPECT_EQ(ReadText(b / "drive/NODE1/list.cfg"), "new");
  EXPECT_EQ(ReadText(b / "outside/victim.txt"), "not the board's");
  EXPECT_EQ(ListDir(b / "drive/NODE1"), std::vector<std::string>{"list.cfg"});
}

TEST(ReplaceFileTest, ALinkLeadingOutsideTheDriveIsRefusedBeforeAnythingIsWritten) {
  Board b;
  fs::create_symlink(b / "outside/victim.txt", b / "drive/NODE1/list.cfg");
  HostFileSystem fs = b.Fs();
  try {
    ReplaceFileContent(fs, "list.cfg", "list.tmp", Bytes("new"));
    FAIL() << "a link outside the drive must be refused";
  } catch (const DosError& e) {
    // Refused with kAccessDenied, and the checks below show that nothing was created outside the
    // drive or in NODE1.
    EXPECT_EQ(e.code(), kAccessDenied);
    EXPECT_NE(e.detail().find("outside the folder of drive C:"), std::string::npos)
        << e.Report();
  }
  EXPECT_EQ(ReadText(b / "outside/victim.txt"), "not the board's");
  EXPECT_EQ(ListDir(b / "outside"), std::vector<std::string>{"victim.txt"});
  EXPECT_EQ(ListDir(b / "drive/NODE1"), std::vector<std::string>{"list.cfg"});
}

// Every operation failed once: a failure leaves the file (under both its
// names) wholly old or wholly new and no temporary file, or, once the
// rewrite in place has begun, the flushed copy of the new contents, named
// in the report.
TEST(ReplaceFileTest, AFailureKeepsTheNewContentsOnlyWhereTheOldAreGone) {
  Board b;
  WriteText(b / "drive/NODE1/pelkcfg.1", "old contents");
  ASSERT_EQ(::link((b / "drive/NODE1/pelkcfg.1").c_str(), (b / "drive/SHARED/node1.cfg").c_str()),
            0);
  HostFileSystem host = b.Fs();
  FaultFileSystem counter(host);
  counter.set_logging(true);
  // A run without faults counts and logs every operation. The loop then fails each one in turn, k
  // from 1, and names it through log[k - 1].
  ReplaceFileContent(counter, "pelkcfg.1", "pelksave.tmp", Bytes("new"));
  const std::vector<std::string> log = counter.log();
  for (long k = 1; k <= counter.operations(); ++k) {
    // Writing through one name resets both, since the two names share one file.
    WriteText(b / "drive/NODE1/pelkcfg.1", "old contents");
    HostFileSystem h = b.Fs();
    FaultFileSystem faulty(h);
    faulty.FailAt(k);
    std::string detail;
    try {
      ReplaceFileContent(faulty, "pelkcfg.1", "pelksave.tmp", Bytes("new"));
    } catch (const DosError& e) {
      detail = e.detail();
    }
    const std::string now = ReadText(b / "drive/NODE1/pelkcfg.1");
    const bool kept = testing::FileExists(b / "drive/NODE1/pelksave.tmp");
    // Both names must agree after every failure, whatever the outcome.
    EXPECT_EQ(ReadText(b / "drive/SHARED/node1.cfg"), now) << log[k - 1];
    if (!kept) {
      EXPECT_TRUE(now == "old contents" || now == "new") << log[k - 1] << ": " << now;
    } else {
      EXPECT_EQ(ReadText(b / "drive/NODE1/pelksave.tmp"), "new") << log[k - 1];
      EXPECT_NE(detail.find("the new contents are in pelksave.tmp"), std::string::npos)
          << log[k - 1] << ": " << detail;
      // Removes the kept copy so the next k starts without a leftover temporary file.
      fs::remove(b / "drive/NODE1/pelksave.tmp");
    }
  }
}

// Many files flushed at once: one flush for each folder that holds new
// contents, the folders of link targets included.
TEST(ReplaceFileTest, ManyFilesAreFlushedOncePerFolderBeforeAnyIsPutInPlace) {
  Board b;
  WriteText(b / "drive/NODE1/pelkcfg.1", "one");
  WriteText(b / "drive/NODE1/pelkcfg.2", "two");
  WriteText(b / "drive/SHARED/node3.cfg", "three");
  fs::create_symlink("../SHARED/node3.cfg", b / "drive/NODE1/pelkcfg.3");
  HostFileSystem host = b.Fs();
  FaultFileSystem counter(host);
  counter.set_logging(true);
  {
    // The inner scope runs the destructor before the log is read.
    FileReplacement r(counter, FileReplacement::Flush::kAllAtOnce);
    r.Add("pelkcfg.1", "pelkupd.1", Bytes("ONE"));
    r.Add("pelkcfg.2", "pelkupd.2", Bytes("TWO"));
    r.Add("pelkcfg.3", "pelkupd.3", Bytes("THREE"));
    r.Commit();
  }
  std::vector<std::string> flushes;
  size_t last_flush = 0, first_replace = 0;
  for (size_t i = 0; i < counter.log().size(); ++i) {
    const std::string& line = counter.log()[i];
    std::string op = line.substr(line.find(' ') + 1);
    if (op.rfind("syncall", 0) == 0) {
      flushes.push_back(op);
      last_flush = i;
    }
    // Under kAllAtOnce no temporary file may get a flush of its own.
    EXPECT_NE(op.rfind("sync ", 0), 0u) << "a file flushed on its own: " << line;
    if (first_replace == 0 && op.rfind("replace", 0) == 0) first_replace = i;
  }
  // The temporary files of pelkcfg.1 and pelkcfg.2 are in the current folder, named without a
  // prefix. That of pelkcfg.3 sits beside the link's target in SHARED, so exactly two folder
  // flushes are expected.
  EXPECT_EQ(flushes, (std::vector<std::string>{"syncall ", "syncall C:\\SHARED\\"}));
  // Every flush must come before the first rename.
  EXPECT_LT(last_flush, first_replace);
  EXPECT_EQ(ReadText(b / "drive/NODE1/pelkcfg.1"), "ONE");
  EXPECT_EQ(ReadText(b / "drive/NODE1/pelkcfg.2"), "TWO");
  EXPECT_EQ(ReadText(b / "drive/SHARED/node3.cfg"), "THREE");
  EXPECT_EQ(ListDir(b / "drive/SHARED"), std::vector<std::string>{"node3.cfg"});
}

}  // namespace
}  // namespace pelk
