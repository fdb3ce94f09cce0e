#include "platform/crash_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;

// One scripted step through the file system, in a few words:
//   new P T       create P, write T, close (nothing flushed)
//   flushnew P T  the same with a flush of the file before the close
//   put P T       open the existing P, write T over it, cut it there, close
//   flushput P T  the same with a flush before the close
//   ren A B       rename;  rep A B  rename over;  del P  remove
//   syncdir D     flush the folder D ("-" for the current folder)
//   syncall       flush everything
void Step(FileSystem& fs, const std::string& step) {
  std::istringstream words(step);
  std::string verb, a, b;
  words >> verb >> a >> b;
  Bytes text(b.begin(), b.end());
  if (verb == "new" || verb == "flushnew") {
    auto f = fs.Create(a);
    f->Write(text);
    if (verb == "flushnew") f->Sync();
    f->Close();
  } else if (verb == "put" || verb == "flushput") {
    auto f = fs.Open(a, OpenMode::kReadWrite);
    f->Write(text);
    f->Truncate();
    if (verb == "flushput") f->Sync();
    f->Close();
  } else if (verb == "ren") {
    fs.Rename(a, b);
  } else if (verb == "rep") {
    fs.Replace(a, b);
  } else if (verb == "del") {
    fs.Remove(a);
  } else if (verb == "syncdir") {
    fs.SyncDir(a == "-" ? "" : a);
  } else if (verb == "syncall") {
    fs.SyncAll({""});
  } else {
    FAIL() << "unknown step " << step;
  }
}

// The files under a host folder: "MAIN/a=text", or "MAIN/b=@MAIN/a" for a
// second name of a file listed before it (a hard link).
std::vector<std::string> Files(const std::string& root) {
  std::map<std::string, std::string> sorted;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) {
      sorted[fs::relative(e.path(), root).generic_string()] = e.path().string();
    }
  }
  std::map<std::pair<dev_t, ino_t>, std::string> first_name;
  std::vector<std::string> files;
  for (const auto& [rel, path] : sorted) {
    struct stat st;
    ::stat(path.c_str(), &st);
    auto [it, fresh] = first_name.emplace(std::pair{st.st_dev, st.st_ino}, rel);
    files.push_back(rel + "=" + (fresh ? testing::ReadText(path) : "@" + it->second));
  }
  return files;
}

struct Scenario {
  const char* what;
  std::vector<std::string> before;  // "a=text", "b=@a" a hard link
  std::vector<std::string> steps;
  size_t crash_after;               // steps done before the crash; the rest must fail
  std::vector<std::string> after;   // the tree after the power cut
};

const size_t kAll = 99;

const Scenario kScenarios[] = {
    {"files never touched stay; new ones never flushed vanish",
     {"a=old"}, {"new b x", "flushnew c y"}, kAll, {"a=old"}},
    {"a new name flushed without its data: empty",
     {"a=old"}, {"new b x", "syncdir -"}, kAll, {"a=old", "b="}},
    {"a new file flushed and its folder flushed: whole",
     {"a=old"}, {"flushnew b x", "syncdir -"}, kAll, {"a=old", "b=x"}},
    {"a write over a file without a flush is lost",
     {"a=old"}, {"put a new"}, kAll, {"a=old"}},
    {"a write over a file with a flush stays",
     {"a=old"}, {"flushput a new"}, kAll, {"a=new"}},
    {"flushed, renamed without a folder flush: old name, flushed data",
     {}, {"flushnew b x", "syncdir -", "ren b c", "put c more"}, kAll, {"b=x"}},
    {"a rename over a file, folder not flushed: the old file is back",
     {"a=old"}, {"flushnew t new", "rep t a"}, kAll, {"a=old"}},
    {"a rename over a file, folder flushed: the new file",
     {"a=old"}, {"flushnew t new", "rep t a", "syncdir -"}, kAll, {"a=new"}},
    {"a removal without a folder flush is undone",
     {"a=old"}, {"del a"}, kAll, {"a=old"}},
    {"a removal with a folder flush stays",
     {"a=old"}, {"del a", "syncdir -"}, kAll, {}},
    {"created, flushed and removed within the run: back",
     {}, {"flushnew b x", "syncdir -", "del b", "syncdir MAIN\\"}, kAll, {"b=x"}},
    {"created and removed between two folder flushes: gone",
     {}, {"syncdir -", "flushnew b x", "del b", "syncdir -"}, kAll, {}},
    {"moved to another folder, only the target folder flushed: two names",
     {"MAIN/m=mm"}, {"ren MAIN\\m INFO\\m", "syncdir INFO\\"}, kAll,
     {"INFO/m=mm", "MAIN/m=@INFO/m"}},
    {"moved to another folder, only the source folder flushed: lost",
     {"MAIN/m=mm"}, {"ren MAIN\\m INFO\\m", "syncdir MAIN\\"}, kAll, {}},
    {"moved to another folder, both flushed",
     {"MAIN/m=mm"}, {"ren MAIN\\m INFO\\m", "syncdir MAIN\\", "syncdir INFO\\"}, kAll,
     {"INFO/m=mm"}},
    {"hard links: a flushed write shows under both names",
     {"a=old", "b=@a"}, {"flushput a new"}, kAll, {"a=new", "b=@a"}},
    {"hard links: one name replaced, the other keeps the old file",
     {"a=old", "b=@a"}, {"flushnew t x", "rep t b", "syncdir -"}, kAll, {"a=old", "b=x"}},
    {"hard links: an unflushed removal of one name brings it back as a link",
     {"a=old", "b=@a"}, {"del b"}, kAll, {"a=old", "b=@a"}},
    {"a flush of the whole file system keeps everything",
     {"a=old", "MAIN/m=mm"},
     {"new b x", "put a new", "ren b c", "ren MAIN\\m INFO\\n", "syncall"}, kAll,
     {"INFO/n=mm", "a=new", "c=x"}},
    {"after the crash nothing changes: the clean-up fails",
     {"a=old"}, {"flushnew t new", "syncdir -", "del t", "flushnew a z", "syncdir -"}, 2,
     {"a=old", "t=new"}},
};

TEST(CrashModelTest, APowerCutLeavesWhatWasFlushed) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.what);
    testing::TempDir dir;
    testing::MakeDir(dir / "MAIN");
    testing::MakeDir(dir / "INFO");
    for (const std::string& file : s.before) {
      std::string name = file.substr(0, file.find('='));
      std::string text = file.substr(file.find('=') + 1);
      if (text.starts_with("@")) {
        ASSERT_EQ(::link((dir / text.substr(1)).c_str(), (dir / name).c_str()), 0);
      } else {
        testing::WriteText(dir / name, text);
      }
    }
    HostFileSystem host(dir.path());
    CrashModel model(host, dir.path());
    FaultFileSystem fs(host);
    fs.AttachCrashModel(&model);
    for (size_t i = 0; i < s.steps.size(); ++i) {
      if (i == s.crash_after) fs.CrashAt(fs.operations() + 1);
      if (i < s.crash_after) {
        Step(fs, s.steps[i]);
      } else {
        EXPECT_THROW(Step(fs, s.steps[i]), DosError) << s.steps[i];
      }
    }
    model.Apply();
    EXPECT_EQ(Files(dir.path()), s.after);
  }
}

TEST(CrashModelTest, TheDiskIsNotFlushedButAMissingFolderStillFails) {
  testing::TempDir dir;
  HostFileSystem host(dir.path());
  CrashModel model(host, dir.path());
  FaultFileSystem fs(host);
  fs.AttachCrashModel(&model);
  try {
    fs.SyncDir("NOWHERE\\");
    FAIL() << "a missing folder was flushed";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kPathNotFound);
  }
  // A file closed before its flush: the handle is gone, as on the disk.
  auto f = fs.Create("a");
  f->Close();
  try {
    f->Sync();
    FAIL() << "a closed file was flushed";
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kInvalidHandle);
  }
}

TEST(CrashModelTest, WithoutTheModelACrashIsAKillThatKeepsWhatWasDone) {
  testing::TempDir dir;
  testing::WriteText(dir / "a", "old");
  HostFileSystem host(dir.path());
  FaultFileSystem fs(host);
  fs.set_logging(true);
  Step(fs, "new t new");
  fs.CrashAt(fs.operations() + 2);
  auto f = fs.Open("a", OpenMode::kReadWrite);
  // The write that crashes writes nothing, and nothing after it happens.
  EXPECT_THROW(f->Write(Bytes{'z', 'z', 'z', 'z'}), DosError);
  EXPECT_THROW(f->Close(), DosError);
  EXPECT_THROW(fs.Remove("t"), DosError);
  EXPECT_TRUE(fs.crashed());
  EXPECT_EQ(Files(dir.path()), (std::vector<std::string>{"a=old", "t=new"}));
  EXPECT_EQ(fs.log().back(), "7 erase t");
}

}  // namespace
}  // namespace pelk
