// The host file system keeps every change inside the drive's folder: DOS
// paths resolve on their drive, links are not written through to the
// outside, the program's own names are created anew, and special files are
// refused without waiting on them.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::ListDir;
using testing::MakeDir;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Runs f and returns the DosError it throws; a call that throws nothing yields error 0, so an
// expectation of a real code then fails instead of the test ending.
DosError ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DosError& e) {
    return e;
  }
  return DosError(0, "", "");
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string ReadAll(File& f) {
  // Sizes the string to the whole file, so ReadExact fails with 100 if fewer bytes can be read
  // than Size reports.
  std::string s(f.Size(), '\0');
  f.ReadExact(std::span<uint8_t>(reinterpret_cast<uint8_t*>(s.data()), s.size()));
  return s;
}

// A run that waits on a special file must fail the test, not hang it.
class TimeBound {
 public:
  // SIGALRM's default action ends the process, so a call stuck on a FIFO ends the run after 20
  // seconds; the destructor cancels the alarm.
  TimeBound() { ::alarm(20); }
  ~TimeBound() { ::alarm(0); }
};

// top/drive is drive C: with BBS\MAIN, NODE1 (the current directory) and a
// folder "outside" of its own; top/outside lies beside the drive.
struct DriveBoard {
  TempDir top;
  std::string drive = top / "drive";
  // Host folder of each drive letter, indexed by letter minus 'A'; only C: is set, to top/drive.
  std::array<std::string, 26> drives;
  DriveBoard() {
    // drive/outside and top/outside share a name, so a path resolving to "outside" shows by its
    // folder whether it stayed on the drive.
    for (const char* d : {"drive/BBS/MAIN", "drive/NODE1", "drive/outside", "outside"}) {
      fs::create_directories(top / d);
    }
    WriteText(top / "outside/victim.txt", "not the board's");
    drives['C' - 'A'] = drive;
  }
  std::string D(const std::string& rel) const { return drive + "/" + rel; }
  // Starts in drive/NODE1 by default, so relative DOS paths begin at C:\NODE1.
  HostFileSystem Fs(const std::string& cwd = "NODE1") const {
    return HostFileSystem(drive + "/" + cwd, drives);
  }
};

TEST(HostContainmentTest, DotsApplyByNameAndStayAtTheDrivesRoot) {
  DriveBoard b;
  HostFileSystem fs = b.Fs();
  struct Case {
    const char* path;
    const char* dir;  // relative to the drive's folder
    const char* name;
  };
  // Every ".." beyond the drive's root is dropped, so each climb ends in drive/outside, never
  // top/outside; "x\.." and the bare ".." name folders, so their name is empty.
  const Case cases[] = {
      {"C:\\..\\outside\\x", "outside", "x"},
      {"\\..\\..\\outside\\x", "outside", "x"},
      {"..\\..\\..\\outside\\x", "outside", "x"},
      {"..\\BBS\\MAIN\\..\\..\\..\\outside\\x", "outside", "x"},
      {"C:..\\..\\outside\\x", "outside", "x"},
      {"/BBS/MAIN/x", "BBS/MAIN", "x"},  // "/" is a separator on the drive
      {"C:\\BBS\\.\\MAIN\\\\x", "BBS/MAIN", "x"},
      {"C:x", "NODE1", "x"},
      {".\\x", "NODE1", "x"},
      {"x\\..", "NODE1", ""},
      {"..", "", ""},
      {"C:\\..", "", ""},
  };
  for (const Case& c : cases) {
    HostFileSystem::Location loc = fs.Locate(c.path, "test");
    // An empty dir means the drive's folder itself.
    std::string want = std::string(c.dir).empty() ? b.drive : b.drive + "/" + c.dir;
    EXPECT_EQ(loc.dir, want) << c.path;
    EXPECT_EQ(loc.name, c.name) << c.path;
  }
  // A name of dots alone is no name, and a NUL cannot cut a path short.
  EXPECT_EQ(ErrorOf([&] { fs.Locate("...", "test"); }).code(), kPathNotFound);
  // The 12-byte string keeps its NUL, and the whole string is taken, not only the ".." before the
  // NUL.
  EXPECT_EQ(ErrorOf([&] { fs.Locate(std::string("..\0x\\..\\..\\y", 12), "test"); }).code(),
            kPathNotFound);
}

TEST(HostContainmentTest, WithoutAMappingRelativePathsClimbOnTheHost) {
  DriveBoard b;
  // An empty drive table maps no letter, so ".." walks the host from top/outside up to top and
  // back down into drive/NODE1.
  HostFileSystem fs(b.top / "outside", {});
  EXPECT_EQ(fs.Locate("..\\drive\\NODE1\\x", "test").dir, b.drive + "/NODE1");
  // A path from a drive's root needs a drive that holds the current folder.
  DosError e = ErrorOf([&] { fs.Locate("/BBS/MAIN/x", "test"); });
  EXPECT_EQ(e.code(), kPathNotFound);
  EXPECT_NE(e.detail().find("PELK_DRIVE_X"), std::string::npos) << e.Report();
}

TEST(HostContainmentTest, ADriveMappedToAMissingFolderFailsWhenUsedAndSaysWhy) {
  DriveBoard b;
  std::array<std::string, 26> drives = b.drives;
  drives['D' - 'A'] = b.top / "no-such-folder";
  HostFileSystem fs(b.drive + "/NODE1", drives);
  std::ostringstream err;
  fs.SetWarnings(&err);
  // Using C: must not warn: a broken mapping is reported only when its own drive is used.
  fs.Create("x.dat")->Close();  // drive C: is fine
  EXPECT_EQ(err.str(), "");
  // Both failing opens on D: carry the reason in their detail, but the warning is printed once.
  for (int i = 0; i < 2; ++i) {
    DosError e = ErrorOf([&] { fs.Open("D:\\x.dat", OpenMode::kRead); });
    EXPECT_EQ(e.code(), kPathNotFound);
    EXPECT_NE(e.detail().find("PELK_DRIVE_D names " + b.top / "no-such-folder"),
              std::string::npos)
        << e.Report();
  }
  // One line on standard error, naming the variable and the folder.
  const std::string line = "pelkutls: PELK_DRIVE_D names " + b.top / "no-such-folder" +
                           ", which is not an existing folder; set it to the folder your DOS "
                           "emulator mounts as drive D:\n";
  EXPECT_EQ(err.str(), line);

  // A path from the root when no drive holds the current directory: the
  // broken mapping is named too, as the likely cause.
  HostFileSystem elsewhere(b.top / "outside", drives);
  std::ostringstream err2;
  elsewhere.SetWarnings(&err2);
  EXPECT_EQ(ErrorOf([&] { elsewhere.Open("\\BBS\\x.dat", OpenMode::kRead); }).code(),
            kPathNotFound);
  EXPECT_EQ(err2.str(), line);
}

TEST(HostContainmentTest, LinksLeadingOutsideTheDriveAreReadButNeverWritten) {
  DriveBoard b;
  // OUT is a folder link and victim.lnk a file link, both leading to top/outside; shared.lnk leads
  // to a file inside the drive.
  fs::create_directory_symlink(b.top / "outside", b.D("NODE1/OUT"));
  fs::create_symlink(b.top / "outside/victim.txt", b.D("NODE1/victim.lnk"));
  WriteText(b.D("BBS/shared.txt"), "shared");
  fs::create_symlink(b.D("BBS/shared.txt"), b.D("NODE1/shared.lnk"));
  HostFileSystem fs = b.Fs();

  // Reading through a link that leaves the drive works, even with the file opened for reading and
  // writing.
  EXPECT_EQ(ReadAll(*fs.Open("OUT\\victim.txt", OpenMode::kRead)), "not the board's");
  EXPECT_EQ(ReadAll(*fs.Open("victim.lnk", OpenMode::kReadWrite)), "not the board's");
  struct Change {
    const char* what;
    std::function<void()> run;
  };
  // Each change through or inside a link out of the drive fails with 5, whether it creates,
  // writes, cuts, renames, removes or names a replacement target; "VICTIM.LNK" shows the
  // case-blind lookup finds the link too.
  const Change changes[] = {
      {"create through a folder link", [&] { fs.Create("OUT\\new.txt"); }},
      {"create through a file link", [&] { fs.Create("victim.lnk"); }},
      {"create anew through a folder link", [&] { fs.CreateFresh("OUT\\new.tmp"); }},
      {"write through a file link",
       [&] { fs.Open("victim.lnk", OpenMode::kReadWrite)->Write(Bytes("x")); }},
      {"cut through a file link",
       [&] { fs.Open("VICTIM.LNK", OpenMode::kReadWrite)->Truncate(); }},
      {"write in a linked folder",
       [&] { fs.Open("OUT\\victim.txt", OpenMode::kReadWrite)->Write(Bytes("x")); }},
      {"rename in a linked folder", [&] { fs.Rename("OUT\\victim.txt", "OUT\\v2.txt"); }},
      {"remove in a linked folder", [&] { fs.Remove("OUT\\victim.txt"); }},
      {"replace through a file link", [&] { fs.ReplacementTarget("victim.lnk"); }},
  };
  for (const Change& c : changes) {
    DosError e = ErrorOf(c.run);
    EXPECT_EQ(e.code(), kAccessDenied) << c.what;
    EXPECT_NE(e.detail().find("outside the folder of drive C:"), std::string::npos)
        << c.what << ": " << e.Report();
  }
  // Nothing was added to or changed in the folder beside the drive.
  EXPECT_EQ(ListDir(b.top / "outside"), std::vector<std::string>{"victim.txt"});
  EXPECT_EQ(ReadText(b.top / "outside/victim.txt"), "not the board's");

  // A link inside the drive is written through.
  auto f = fs.Open("shared.lnk", OpenMode::kReadWrite);
  f->Write(Bytes("SHARED"));
  f->Close();
  EXPECT_EQ(ReadText(b.D("BBS/shared.txt")), "SHARED");
}

TEST(HostContainmentTest, CreateFreshRemovesWhateverIsInTheWayAndNeverFollowsALink) {
  DriveBoard b;
  HostFileSystem fs = b.Fs();
  // In the way: a link to an outside file, a dangling link whose target would be created outside,
  // a read-only file under an upper-case spelling, an empty folder, a FIFO and a folder holding a
  // file.
  fs::create_symlink(b.top / "outside/victim.txt", b.D("NODE1/a.tmp"));
  fs::create_symlink(b.top / "outside/missing.txt", b.D("NODE1/b.tmp"));
  WriteText(b.D("NODE1/C.TMP"), "leftover");
  ::chmod((b.D("NODE1/C.TMP")).c_str(), 0444);
  MakeDir(b.D("NODE1/d.tmp"));
  ASSERT_EQ(::mkfifo((b.D("NODE1/e.tmp")).c_str(), 0644), 0);
  MakeDir(b.D("NODE1/full.tmp"));
  WriteText(b.D("NODE1/full.tmp/x"), "x");
  // The FIFO at e.tmp would block an open; the alarm ends a hang.
  TimeBound bound;
  for (const char* name : {"a.tmp", "b.tmp", "c.tmp", "d.tmp", "e.tmp", "new.tmp"}) {
    auto f = fs.CreateFresh(name);
    f->Write(Bytes(name));
    f->Close();
    struct stat st;
    // lstat does not follow links, so a regular file here shows that the name itself now holds the
    // data.
    ASSERT_EQ(::lstat((b.D("NODE1/") + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(ReadText(b.D("NODE1/") + name), name);
  }
  // The outside file keeps its text and no missing.txt appears, so neither link was written
  // through.
  EXPECT_EQ(ReadText(b.top / "outside/victim.txt"), "not the board's");
  EXPECT_EQ(ListDir(b.top / "outside"), std::vector<std::string>{"victim.txt"});
  // A folder that still holds a file is not removed: CreateFresh fails with 5 and the file inside
  // stays.
  EXPECT_EQ(ErrorOf([&] { fs.CreateFresh("full.tmp"); }).code(), kAccessDenied);
  EXPECT_EQ(ListDir(b.D("NODE1/full.tmp")), std::vector<std::string>{"x"});
}

TEST(HostContainmentTest, AReplacementTargetIsTheFileBehindALinkInsideTheDrive) {
  DriveBoard b;
  WriteText(b.D("BBS/LISTS.CFG"), "list");
  WriteText(b.D("NODE1/own.cfg"), "own");
  ::link((b.D("NODE1/own.cfg")).c_str(), (b.D("BBS/own2.cfg")).c_str());
  WriteText(b.D("NODE1/single.cfg"), "single");
  // A relative link target is taken from the link's folder: NODE1/../BBS/LISTS.CFG is
  // C:\BBS\LISTS.CFG.
  fs::create_symlink("../BBS/LISTS.CFG", b.D("NODE1/list.cfg"));
  fs::create_symlink(b.top / "outside/victim.txt", b.D("NODE1/victim.cfg"));
  fs::create_symlink(b.D("BBS/none.cfg"), b.D("NODE1/dangling.cfg"));
  fs::create_symlink("/dev/null", b.D("NODE1/null.cfg"));
  HostFileSystem fs = b.Fs();

  FileSystem::Target t = fs.ReplacementTarget("LIST.CFG");
  // The target comes back as a DOS path with the drive and the target's own spelling, and it
  // opens.
  EXPECT_EQ(t.path, "C:\\BBS\\LISTS.CFG");
  EXPECT_FALSE(t.shared);
  EXPECT_EQ(ReadAll(*fs.Open(t.path, OpenMode::kRead)), "list");
  t = fs.ReplacementTarget("own.cfg");
  // A file with two names stays its own target, marked shared so that it is rewritten in place.
  EXPECT_EQ(t.path, "own.cfg");
  EXPECT_TRUE(t.shared);
  t = fs.ReplacementTarget("single.cfg");
  EXPECT_EQ(t.path, "single.cfg");
  EXPECT_FALSE(t.shared);
  // A file that does not exist yet is its own target.
  EXPECT_EQ(fs.ReplacementTarget("new.cfg").path, "new.cfg");
  EXPECT_EQ(ErrorOf([&] { fs.ReplacementTarget("victim.cfg"); }).code(), kAccessDenied);
  // Links to a file outside the drive and to a device are both refused with 5.
  EXPECT_EQ(ErrorOf([&] { fs.ReplacementTarget("null.cfg"); }).code(), kAccessDenied);
  DosError dangling = ErrorOf([&] { fs.ReplacementTarget("dangling.cfg"); });
  // A link to a missing file gives 2, with a detail naming the link.
  EXPECT_EQ(dangling.code(), kFileNotFound);
  EXPECT_EQ(dangling.detail(), "a symbolic link to a missing file");

  // Without a drive, the file is named from the current folder.
  HostFileSystem unmapped(b.top / "outside", {});
  fs::create_symlink(b.D("BBS/LISTS.CFG"), b.top / "outside/list.cfg");
  t = unmapped.ReplacementTarget("list.cfg");
  // With no drive, the target is named relative to the current folder top/outside, climbing with
  // "..".
  EXPECT_EQ(t.path, "..\\drive\\BBS\\LISTS.CFG");
  EXPECT_EQ(ReadAll(*unmapped.Open(t.path, OpenMode::kRead)), "list");
}

TEST(HostContainmentTest, ReplaceGivesTheNewFileTheOldOnesIdentityAndRefusesALink) {
  DriveBoard b;
  WriteText(b.D("NODE1/list.cfg"), "old");
  ::chmod((b.D("NODE1/list.cfg")).c_str(), 0640);
  // Setting another owner needs root, so the ownership checks run only as root.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(b.D("NODE1/list.cfg").c_str(), 4321, 4322), 0);
  }
  WriteText(b.D("NODE1/list.tmp"), "new");
  fs::create_symlink("list.cfg", b.D("NODE1/link.cfg"));
  HostFileSystem fs = b.Fs();
  // Replacing onto a symbolic link is refused with 5.
  EXPECT_EQ(ErrorOf([&] { fs.Replace("list.tmp", "link.cfg"); }).code(), kAccessDenied);
  fs.Replace("list.tmp", "list.cfg");
  EXPECT_EQ(ReadText(b.D("NODE1/list.cfg")), "new");
  struct stat st;
  ASSERT_EQ(::stat((b.D("NODE1/list.cfg")).c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file-type bits of st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
}

// Where a data file belongs, a FIFO, a device or a socket is refused at once
// (a FIFO would block an open or a read for ever, a device never ends).
TEST(HostContainmentTest, SpecialFilesAreRefusedWithoutWaitingOnThem) {
  DriveBoard b;
  const std::string node = b.D("NODE1/");
  ASSERT_EQ(::mkfifo((node + "fifo.cfg").c_str(), 0644), 0);
  // A link to /dev/zero puts a device under a data file's name: reading it would never end.
  fs::create_symlink("/dev/zero", node + "zero.cfg");
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = node + "sock.cfg";
  // The path must fit sun_path with room for its final NUL, which the zeroed addr supplies.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  // Binding creates the socket file in NODE1.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  HostFileSystem fs = b.Fs();
  TimeBound bound;
  for (const char* name : {"fifo.cfg", "zero.cfg", "sock.cfg"}) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
      DosError e = ErrorOf([&] { fs.Open(name, mode); });
      EXPECT_EQ(e.code(), kAccessDenied) << name;
      EXPECT_EQ(e.detail(), "not a regular file") << name;
    }
    // TryOpen takes the refusal (5) as a file it cannot open and returns nullptr.
    EXPECT_EQ(fs.TryOpen(name, OpenMode::kRead), nullptr) << name;
    EXPECT_EQ(ErrorOf([&] { fs.Create(name); }).code(), kAccessDenied) << name;
    EXPECT_EQ(ErrorOf([&] { fs.ReplacementTarget(name); }).code(), kAccessDenied) << name;
    // Find lists regular files only, so each special file is left out even when named exactly.
    EXPECT_EQ(fs.Find("", name), std::vector<std::string>{}) << name;
  }
  // Locking the FIFO succeeds without waiting on it.
  EXPECT_NE(fs.TryLock("fifo.cfg"), nullptr);
  ::close(sock);
}

TEST(DateSettingTest, OnlyRealDatesDosCanHold) {
  struct Case {
    const char* text;
    bool valid;
  };
  // DOS dates run from 1980-01-01 to 2107-12-31; 2000 is a leap year but 2100 is not, and only the
  // exact form YYYY-MM-DD with two-digit month and day is taken.
  const Case cases[] = {
      {"1980-01-01", true},  {"2107-12-31", true},  {"2024-02-29", true},
      {"2000-02-29", true},  {"1992-01-15", true},  {"2023-02-29", false},
      {"2100-02-29", false}, {"1979-12-31", false}, {"2108-01-01", false},
      {"2023-13-01", false}, {"2023-00-10", false}, {"2023-04-31", false},
      {"2023-04-00", false}, {"-2023-01-01", false}, {"2023-1-1", false},
      {"2023/01/01", false}, {"yesterday", false},  {"2023-01-01x", false},
  };
  for (const Case& c : cases) {
    std::optional<Date> d = ParseDateSetting(c.text);
    EXPECT_EQ(d.has_value(), c.valid) << c.text;
  }
  std::optional<Date> d = ParseDateSetting("2024-02-29");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->year, 2024);
  EXPECT_EQ(d->month, 2);
  EXPECT_EQ(d->day, 29);
  EXPECT_EQ(d->day_of_week, 4);  // a Thursday
}

TEST(DateSettingTest, ABadTodayEndsTheProgramNamingTheVariableAndValue) {
  ::setenv("PELK_TODAY", "2023-02-29", 1);
  std::ostringstream err;
  int code = -1;
  try {
    // A bad date ends the program through ProgramExit with exit code 1, after one line on the
    // given stream.
    HostFileSystem::FromEnvironment(err);
  } catch (const ProgramExit& e) {
    code = e.exit_code();
  }
  ::setenv("PELK_TODAY", "2023-02-28", 1);
  // The valid setting adds nothing to err, so err holds only the first line.
  auto fs = HostFileSystem::FromEnvironment(err);
  ::unsetenv("PELK_TODAY");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err.str(),
            "pelkutls: PELK_TODAY=2023-02-29 is not a date from 1980-01-01 to 2107-12-31 "
            "(YYYY-MM-DD)\n");
  EXPECT_EQ(fs->Today().day, 28);
  EXPECT_EQ(fs->Today().day_of_week, 2);  // a Tuesday
}

}  // namespace
}  // namespace pelk
