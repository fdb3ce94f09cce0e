/*
 * Tests HostFileSystem against real folders made under a temporary directory. Each test lays out
 * files with the test-support helpers, builds a HostFileSystem whose current directory is that
 * folder (some also map drives), calls it with DOS paths, and checks the outcome both through the
 * file system and directly on the host. Failures are compared as DosError codes through ErrorOf.
 * The later tests check that lookups follow changes to a folder, whether the program made them or
 * something outside it did.
 */
#include "platform/host_file_system.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos_error.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::FileExists;
using testing::ListDir;
using testing::MakeDir;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Returns the DosError code that f throws, or 0 when f returns normally. Any other exception
// passes through and fails the test.
int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DosError& e) {
    return e.code();
  }
  return 0;
}

// Fills a string of Size() bytes with a single ReadExact, so a file that yields fewer bytes throws
// rather than giving a partial string.
std::string ReadAll(File& f) {
  std::string s(f.Size(), '\0');
  f.ReadExact(std::span<uint8_t>(reinterpret_cast<uint8_t*>(s.data()), s.size()));
  return s;
}

TEST(HostFileSystemTest, FindsNamesWithoutRegardToCaseAndPrefersAnExactMatch) {
  TempDir dir;
  MakeDir(dir / "MAIN");
  WriteText(dir / "MAIN/USERS.DAT", "upper");
  WriteText(dir / "MAIN/Mixed.Txt", "mixed");
  WriteText(dir / "MAIN/mixed.txt", "lower");
  HostFileSystem fs(dir.path());
  EXPECT_EQ(ReadAll(*fs.Open("main\\users.dat", OpenMode::kRead)), "upper");
  // The exact spelling "mixed.txt" wins even though "Mixed.Txt" comes first in byte order, since
  // upper case sorts before lower case.
  EXPECT_EQ(ReadAll(*fs.Open("MAIN\\mixed.txt", OpenMode::kRead)), "lower");
  EXPECT_EQ(ReadAll(*fs.Open("MAIN/Mixed.Txt", OpenMode::kRead)), "mixed");
  EXPECT_TRUE(fs.Exists("Main\\Users.Dat"));
  EXPECT_FALSE(fs.Exists("MAIN\\nothing.dat"));
}

// Creating under another case must overwrite the existing PELKCFG.1 and keep its host spelling
// rather than add a second file. A name with no existing entry is created as the program spelled
// it.
TEST(HostFileSystemTest, CreateReplacesAFileUnderAnotherCaseKeepingItsSpelling) {
  TempDir dir;
  WriteText(dir / "PELKCFG.1", "old contents");
  HostFileSystem fs(dir.path());
  auto f = fs.Create("pelkcfg.1");
  f->Write(std::vector<uint8_t>{'n', 'e', 'w'});
  f->Close();
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"PELKCFG.1"});
  EXPECT_EQ(ReadText(dir / "PELKCFG.1"), "new");
  fs.Create("pelkusr.dat")->Close();
  EXPECT_TRUE(FileExists(dir / "pelkusr.dat"));
}

// The trailing dot is dropped on the host, and both spellings then reach the same file.
TEST(HostFileSystemTest, ANameEndingInADotIsTheFileWithoutExtension) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  fs.Create("pelknode.")->Close();
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pelknode"});
  EXPECT_NE(fs.Open("PELKNODE.", OpenMode::kReadWrite), nullptr);
  EXPECT_NE(fs.Open("pelknode", OpenMode::kReadWrite), nullptr);
}

TEST(HostFileSystemTest, RenameNeverReplacesAFile) {
  TempDir dir;
  WriteText(dir / "a.txt", "a");
  WriteText(dir / "B.TXT", "b");
  HostFileSystem fs(dir.path());
  // B.TXT matches "b.txt" without regard to case, so the rename is refused as access denied and
  // both files stay as they were.
  EXPECT_EQ(ErrorOf([&] { fs.Rename("a.txt", "b.txt"); }), kAccessDenied);
  EXPECT_EQ(ReadText(dir / "a.txt"), "a");
  EXPECT_EQ(ReadText(dir / "B.TXT"), "b");
  EXPECT_EQ(ErrorOf([&] { fs.Rename("missing.txt", "c.txt"); }), kFileNotFound);
  fs.Rename("A.TXT", "c.txt");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"B.TXT", "c.txt"}));
}

TEST(HostFileSystemTest, ReplacePutsAFileInPlaceKeepingNameAndPermissions) {
  TempDir dir;
  WriteText(dir / "LIST.CFG", "old");
  ::chmod((dir / "LIST.CFG").c_str(), 0640);
  WriteText(dir / "list.tmp", "new");
  HostFileSystem fs(dir.path());
  // list.tmp takes the place of LIST.CFG. Afterwards only the old host spelling remains, it holds
  // the new data, and it keeps the 0640 mode set on the file it replaced.
  fs.Replace("list.tmp", "list.cfg");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"LIST.CFG"});
  EXPECT_EQ(ReadText(dir / "LIST.CFG"), "new");
  struct stat st;
  ASSERT_EQ(::stat((dir / "LIST.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The tests may run as root, who could still write the file; the missing owner write bit alone
// must make it read-only. TryOpen reports the refusal as nullptr instead of throwing.
TEST(HostFileSystemTest, AFileWithoutOwnerWritePermissionIsReadOnlyEvenForRoot) {
  TempDir dir;
  WriteText(dir / "ro.dat", "data");
  ::chmod((dir / "ro.dat").c_str(), 0444);
  HostFileSystem fs(dir.path());
  EXPECT_EQ(ErrorOf([&] { fs.Open("ro.dat", OpenMode::kReadWrite); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { fs.Create("RO.DAT"); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { fs.Remove("ro.dat"); }), kAccessDenied);
  EXPECT_EQ(ReadAll(*fs.Open("ro.dat", OpenMode::kRead)), "data");
  EXPECT_EQ(fs.TryOpen("ro.dat", OpenMode::kReadWrite), nullptr);
}

TEST(HostFileSystemTest, MissingFilesFoldersAndDirectoriesGiveDosErrors) {
  TempDir dir;
  MakeDir(dir / "sub");
  HostFileSystem fs(dir.path());
  EXPECT_EQ(ErrorOf([&] { fs.Open("none.dat", OpenMode::kRead); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { fs.Open("NODIR\\x.dat", OpenMode::kRead); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { fs.Create("NODIR\\x.dat"); }), kPathNotFound);
  // A folder named as a file cannot be opened as data, so it gives access denied rather than file
  // not found.
  EXPECT_EQ(ErrorOf([&] { fs.Open("SUB", OpenMode::kRead); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { fs.Remove("none.dat"); }), kFileNotFound);
}

// The check before a command's first change must fail exactly where the
// create would, and touch nothing itself.
TEST(HostFileSystemTest, CheckCreatableAgreesWithCreateAndChangesNothing) {
  TempDir dir;
  MakeDir(dir / "sub");
  MakeDir(dir / "locked");
  WriteText(dir / "ro.dat", "data");
  WriteText(dir / "RW.DAT", "data");
  ::chmod((dir / "ro.dat").c_str(), 0444);
  ::chmod((dir / "locked").c_str(), 0555);  // root may still create there
  HostFileSystem fs(dir.path());
  struct Case {
    const char* path;
    int code;
  } cases[] = {
      {"new.dat", 0},        {"rw.dat", 0},         {"ro.dat", kAccessDenied},
      {"SUB", kAccessDenied}, {"NODIR\\x.dat", kPathNotFound}, {"sub\\", kPathNotFound},
      {"locked\\new.dat", ::geteuid() == 0 ? 0 : kAccessDenied},
  };
  // Each case compares the folder listing before and after the check, then requires Create to fail
  // with the same code. "sub\\" ends in a separator and so names no file, which gives path not
  // found. Root ignores the folder's 0555 mode, so the expected code for locked depends on the
  // effective user.
  for (const Case& c : cases) {
    auto before = ListDir(dir.path());
    EXPECT_EQ(ErrorOf([&] { fs.CheckCreatable(c.path, "create"); }), c.code) << c.path;
    EXPECT_EQ(ListDir(dir.path()), before) << c.path;
    EXPECT_EQ(ErrorOf([&] { fs.Create(c.path); }), c.code) << c.path;
  }
  EXPECT_EQ(ReadText(dir / "ro.dat"), "data");
}

TEST(HostFileSystemTest, HostPathNamesTheHostFolderOrFile) {
  TempDir dir;
  MakeDir(dir / "Main");
  WriteText(dir / "Main/USERS.DAT", "x");
  HostFileSystem fs(dir.path());
  // An empty path names the current directory itself, and an existing folder comes back in its
  // host spelling ("Main").
  EXPECT_EQ(fs.HostPath(""), dir.path());
  EXPECT_EQ(fs.HostPath("MAIN\\"), dir / "Main");
  EXPECT_EQ(fs.HostPath("main\\users.dat"), dir / "Main/USERS.DAT");
  // A new file keeps the program's spelling inside the located folder.
  EXPECT_EQ(fs.HostPath("main\\new.dat"), dir / "Main/new.dat");
  // Paths that cannot be located are returned unchanged rather than thrown as errors.
  EXPECT_EQ(fs.HostPath("NODIR\\x.dat"), "NODIR\\x.dat");
  EXPECT_EQ(fs.HostPath("Q:\\BBS\\"), "Q:\\BBS\\");  // drive not mapped
}

TEST(HostFileSystemTest, DrivesMapToFoldersNamedByEnvironmentVariables) {
  TempDir dir;
  MakeDir(dir / "drive_c/BBS");
  MakeDir(dir / "drive_c/NODE1");
  WriteText(dir / "drive_c/BBS/SYSNOTE", "note");
  std::array<std::string, 26> drives;
  drives['C' - 'A'] = dir / "drive_c";
  // The current directory lies inside drive C's folder, so C is the drive for paths that begin
  // with a separator.
  HostFileSystem fs(dir / "drive_c/NODE1", drives);
  EXPECT_EQ(ReadAll(*fs.Open("C:\\BBS\\sysnote", OpenMode::kRead)), "note");
  EXPECT_EQ(ReadAll(*fs.Open("c:\\bbs\\sysnote", OpenMode::kRead)), "note");
  // No drive: the drive whose folder holds the current directory.
  EXPECT_EQ(ReadAll(*fs.Open("\\BBS\\SYSNOTE", OpenMode::kRead)), "note");
  // A drive without a folder, and a root path outside every drive.
  try {
    fs.Open("D:\\BBS\\sysnote", OpenMode::kRead);
    FAIL() << "an unmapped drive must fail";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kPathNotFound);
    // The report must name the variable that would map the drive, and it starts with the error
    // number, the operation and the DOS path.
    EXPECT_NE(e.Report().find("PELK_DRIVE_D"), std::string::npos) << e.Report();
    EXPECT_EQ(e.Report().rfind("Runtime error 003: open D:\\BBS\\sysnote", 0), 0u)
        << e.Report();
  }
  // Here the current directory is the temporary folder, outside drive C's folder, so no drive
  // holds it.
  HostFileSystem outside(dir.path(), drives);
  EXPECT_EQ(ErrorOf([&] { outside.Open("\\BBS\\SYSNOTE", OpenMode::kRead); }),
            kPathNotFound);
  // "/" is a separator like "\", never a host path; a host path is only
  // what the command line names.
  EXPECT_EQ(ReadAll(*fs.Open("/BBS/SYSNOTE", OpenMode::kRead)), "note");
  const std::string host_path = dir / "drive_c/BBS/SYSNOTE";
  // A host path given as a DOS path also begins with a separator, so with no drive for it, it
  // fails just as "\\BBS\\SYSNOTE" does. Only CommandLinePath makes the same string readable.
  EXPECT_EQ(ErrorOf([&] { outside.Open(host_path, OpenMode::kRead); }), kPathNotFound);
  EXPECT_EQ(ReadAll(*outside.Open(outside.CommandLinePath(host_path), OpenMode::kRead)), "note");
}

TEST(HostFileSystemTest, FindListsMatchingFilesInNameOrder) {
  TempDir dir;
  for (const char* n : {"pelkcfg.2", "PELKCFG.1", "pelkcfg", "pelkcfg.txt.bak",
                        "other.1", "pelkusr.dat"}) {
    WriteText(dir / n, "x");
  }
  MakeDir(dir / "pelkcfg.dir");
  HostFileSystem fs(dir.path());
  // Names no DOS program could see are not found: "pelkcfg.txt.bak".
  EXPECT_EQ(fs.Find("", "pelkcfg.*"),
            (std::vector<std::string>{"PELKCFG.1", "pelkcfg", "pelkcfg.2"}));
  // "pelkcfg" has no extension yet matches "pelkcfg.*". The folder pelkcfg.dir is left out. The
  // order is byte order, so "PELKCFG.1" comes before "pelkcfg".
  EXPECT_EQ(fs.Find("", "pelk???.dat"), std::vector<std::string>{"pelkusr.dat"});
}

TEST(HostFileSystemTest, ListNamesGivesEverySpellingOfEveryEntry) {
  TempDir dir;
  MakeDir(dir / "MAIN");
  for (const char* n : {"MAIN/areainfo.004", "MAIN/AREAINFO.004", "MAIN/pelkfil.dat"}) {
    WriteText(dir / n, "x");
  }
  MakeDir(dir / "MAIN/___usr.001");
  HostFileSystem fs(dir.path());
  // Unlike Find, ListNames returns folders and every case spelling. The result is sorted here
  // because only its contents are checked, not its order.
  std::vector<std::string> names = fs.ListNames("main\\");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"AREAINFO.004", "___usr.001", "areainfo.004",
                                             "pelkfil.dat"}));
  EXPECT_EQ(fs.ListNames(""), std::vector<std::string>{"MAIN"});
  EXPECT_EQ(ErrorOf([&] { fs.ListNames("NOINFO\\"); }), kPathNotFound);
}

TEST(HostFileSystemTest, ShortReadsAndWritesAtPositions) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  auto f = fs.Create("rec.dat");
  f->Write(std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
  f->Seek(2);
  f->Write(std::vector<uint8_t>{9});
  // After six bytes are written, Seek(2) and a one-byte write leave the position at 3. Truncating
  // at 4 then cuts the size to 4.
  EXPECT_EQ(f->Position(), 3u);
  f->Seek(4);
  f->Truncate();
  EXPECT_EQ(f->Size(), 4u);
  f->Seek(0);
  std::vector<uint8_t> buf(8);
  try {
    // Eight bytes are asked for but only four remain, so the read must fail with error 100 and
    // name the file as the program spelled it.
    f->ReadExact(buf);
    FAIL() << "a short read must fail";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
    EXPECT_EQ(e.Report(), "Runtime error 100: read rec.dat: read past end of file");
  }
  f->Close();
  EXPECT_EQ(testing::ReadFile(dir / "rec.dat"), (std::vector<uint8_t>{1, 2, 9, 4}));
}

TEST(HostFileSystemTest, SyncAllFlushesTheFolderOrReportsAMissingOne) {
  TempDir dir;
  MakeDir(dir / "MAIN");
  HostFileSystem fs(dir.path());
  // "" stands for the current directory. Repeated folders are accepted.
  fs.SyncAll({"", "MAIN\\", ""});
  // One missing folder makes the whole call fail with path not found.
  EXPECT_EQ(ErrorOf([&] { fs.SyncAll({"", "NONE\\"}); }), kPathNotFound);
}

TEST(DayOfWeekTest, KnownDates) {
  // The result counts from 0 for Sunday, so 3 is Wednesday and 6 is Saturday.
  EXPECT_EQ(DayOfWeek(1992, 1, 1), 3);   // Wednesday
  EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);   // Saturday
  EXPECT_EQ(DayOfWeek(2026, 12, 12), 6); // Saturday
  EXPECT_EQ(DayOfWeek(2076, 3, 4), 3);   // Wednesday
}

}  // namespace
}  // namespace pelk

namespace pelk {
namespace {

TEST(HostFileSystemTest, LookupsFollowOwnAndOutsideChangesOfAFolder) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  // Asking about a missing name reads the folder once. The FOO.TXT written next changes the
  // folder's time, and that is how the next lookup sees it.
  EXPECT_FALSE(fs.Exists("foo.txt"));  // the folder's names are now known
  WriteText(dir / "FOO.TXT", "outside");
  EXPECT_TRUE(fs.Exists("foo.txt"));
  // The rename, create and remove below are the program's own changes, followed in the kept names.
  // The final removal is an outside change and must still be seen.
  fs.Rename("foo.txt", "BAR.TMP");
  EXPECT_FALSE(fs.Exists("Foo.Txt"));
  EXPECT_TRUE(fs.Exists("bar.tmp"));
  fs.Create("baz.dat")->Close();
  EXPECT_TRUE(fs.Exists("BAZ.DAT"));
  fs.Remove("Baz.Dat");
  EXPECT_FALSE(fs.Exists("baz.dat"));
  std::filesystem::remove(dir / "BAR.TMP");
  EXPECT_FALSE(fs.Exists("bar.tmp"));
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
}

// One name asked about is answered by a pass over the folder; asking about
// several keeps the folder's listing. Both give the first spelling in name
// order and follow changes.
TEST(HostFileSystemTest, ManyLookupsInAFolderAgreeWithSingleOnes) {
  TempDir dir;
  WriteText(dir / "Mixed.Txt", "b");
  WriteText(dir / "MIXED.TXT", "a");
  HostFileSystem fs(dir.path());
  // Only one name has been asked about, so a single pass over the folder answers it and gives
  // "MIXED.TXT", the first spelling in byte order.
  EXPECT_EQ(ReadAll(*fs.Open("mixed.txt", OpenMode::kRead)), "a");  // a single pass
  // Asking about a second name makes the folder's listing kept, so later lookups are answered from
  // it.
  EXPECT_FALSE(fs.Exists("one.dat"));                                 // a second name
  EXPECT_EQ(ReadAll(*fs.Open("mixed.txt", OpenMode::kRead)), "a");  // from the listing
  EXPECT_EQ(ReadAll(*fs.Open("Mixed.Txt", OpenMode::kRead)), "b");  // the exact match
  WriteText(dir / "TWO.DAT", "outside");
  EXPECT_TRUE(fs.Exists("two.dat"));
  EXPECT_FALSE(fs.Exists("one.dat"));
  fs.Create("one.dat")->Close();
  EXPECT_TRUE(fs.Exists("ONE.DAT"));
  std::filesystem::remove(dir / "MIXED.TXT");
  // Once MIXED.TXT is removed from outside, the remaining spelling answers the folded name.
  EXPECT_EQ(ReadAll(*fs.Open("mixed.txt", OpenMode::kRead)), "b");
  fs.Rename("Mixed.Txt", "gone.txt");
  EXPECT_FALSE(fs.Exists("mixed.txt"));
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"TWO.DAT", "gone.txt", "one.dat"}));
}

}  // namespace
}  // namespace pelk

namespace pelk {
namespace {

// Lookups take an entry's type and permissions from the lookup itself where
// they can; symbolic links must still be judged by what they point at.
TEST(HostFileSystemTest, SymbolicLinksCountAsWhatTheyPointAt) {
  TempDir dir;
  MakeDir(dir / "real");
  WriteText(dir / "real/data.txt", "data");
  WriteText(dir / "ro.txt", "ro");
  ::chmod((dir / "ro.txt").c_str(), 0444);
  std::filesystem::create_directory_symlink(dir / "real", dir / "linked");
  std::filesystem::create_symlink(dir / "real/data.txt", dir / "file.lnk");
  std::filesystem::create_symlink(dir / "ro.txt", dir / "ro.lnk");
  std::filesystem::create_symlink(dir / "real", dir / "dir.lnk");
  HostFileSystem fs(dir.path());
  // A folder link on the way is followed both for reading and for opening read-write.
  EXPECT_EQ(ReadAll(*fs.Open("linked\\data.txt", OpenMode::kReadWrite)), "data");
  EXPECT_EQ(ReadAll(*fs.Open("LINKED\\DATA.TXT", OpenMode::kRead)), "data");
  EXPECT_EQ(ReadAll(*fs.Open("file.lnk", OpenMode::kReadWrite)), "data");
  // The link's own mode does not count; ro.txt's missing owner write bit makes ro.lnk read-only.
  EXPECT_EQ(ErrorOf([&] { fs.Open("ro.lnk", OpenMode::kReadWrite); }), kAccessDenied);
  // A link to a folder is a folder, so it cannot be opened as data.
  EXPECT_EQ(ErrorOf([&] { fs.Open("dir.lnk", OpenMode::kRead); }), kAccessDenied);
  // A link to a file used as a folder on the way gives path not found.
  EXPECT_EQ(ErrorOf([&] { fs.Open("file.lnk\\x", OpenMode::kRead); }), kPathNotFound);
  // Removal through the link is refused because the file it points at is read-only.
  EXPECT_EQ(ErrorOf([&] { fs.Remove("ro.lnk"); }), kAccessDenied);
}

// Changes in a folder whose names are not kept yet are seen by the first
// lookup that needs them, and later own changes keep them current.
TEST(HostFileSystemTest, ChangesBeforeAFolderIsListedAreSeen) {
  TempDir dir;
  MakeDir(dir / "sub");
  WriteText(dir / "sub/A.DAT", "a");
  HostFileSystem fs(dir.path());
  // These changes happen before any listing of sub exists. The lookups that follow must read the
  // folder and see them.
  fs.Rename("sub\\A.DAT", "sub\\B.DAT");
  fs.Create("sub\\C.DAT")->Close();
  EXPECT_TRUE(fs.Exists("sub\\b.dat"));   // read from the folder
  EXPECT_FALSE(fs.Exists("sub\\a.dat"));
  EXPECT_TRUE(fs.Exists("sub\\c.dat"));
  fs.Rename("sub\\b.dat", "sub\\D.DAT");
  EXPECT_FALSE(fs.Exists("sub\\b.dat"));
  EXPECT_TRUE(fs.Exists("sub\\d.dat"));
  // Replace drops the name c.dat and leaves D.DAT holding the replacement, so only D.DAT remains.
  fs.Replace("sub\\c.dat", "sub\\d.dat");
  EXPECT_FALSE(fs.Exists("sub\\c.dat"));
  EXPECT_EQ(ListDir(dir / "sub"), std::vector<std::string>{"D.DAT"});
}

}  // namespace
}  // namespace pelk
