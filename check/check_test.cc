// CHECK end to end on small boards: a board converted by PT2P and started
// once checks clean; each damage of the table is found in its file, of its
// kind, with the exit code it calls for; and no case changes a byte, a time
// stamp or a name of the board, writable or read-only.
#include "check/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app/startup.h"
#include "common/config_file.h"
#include "formats/coding.h"
#include "formats/journal.h"
#include "formats/message_header.h"
#include "formats/user_record.h"
#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "tests/support/board_check.h"
#include "tests/support/tavi_installation.h"
#include "tools/sample_tavi.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TaviInstallation;
using testing::WriteFile;
using testing::WriteText;

// Passes everything to the host but fails the test on every operation that
// could change the board: a read-write open, create, rename, replace,
// remove, flush or lock.
class ReadOnlyGuard : public FileSystem {
 public:
  explicit ReadOnlyGuard(FileSystem& base) : base_(base) {}
  // A read-only open passes through. Any other mode fails the test but is still forwarded, so the
  // check can go on.
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
    if (mode != OpenMode::kRead) ADD_FAILURE() << "opened for writing: " << path;
    return base_.Open(path, mode);
  }
  std::unique_ptr<File> Create(const std::string& path) override { return Refuse(path); }
  std::unique_ptr<File> CreateFresh(const std::string& path) override { return Refuse(path); }
  // Refuse throws, so the empty Target is never returned.
  Target ReplacementTarget(const std::string& path) override {
    Refuse(path);
    return {};
  }
  std::vector<std::string> ListNames(const std::string& dir) override {
    return base_.ListNames(dir);
  }
  void CheckCreatable(const std::string& path, const char*) override { Refuse(path); }
  void Rename(const std::string& from, const std::string&) override { Refuse(from); }
  void Replace(const std::string& from, const std::string&) override { Refuse(from); }
  void Remove(const std::string& path) override { Refuse(path); }
  std::vector<std::string> Find(const std::string& dir, const std::string& pattern) override {
    return base_.Find(dir, pattern);
  }
  Date Today() override { return base_.Today(); }
  // Names the first folder of the list in the failure.
  void SyncAll(const std::vector<std::string>& dirs) override { Refuse(dirs.at(0)); }
  void SyncDir(const std::string& dir) override { Refuse(dir); }
  std::unique_ptr<Lock> TryLock(const std::string& path) override {
    Refuse(path);
    return nullptr;
  }
  bool Exists(const std::string& path) override { return base_.Exists(path); }

 private:
  // Records the failure, then throws access denied, so the command meets the change as it would on
  // a read-only board and the test keeps running.
  std::unique_ptr<File> Refuse(const std::string& path) {
    ADD_FAILURE() << "a change to the board: " << path;
    throw DosError(kAccessDenied, "change", path);
  }
  FileSystem& base_;
};

struct CheckRun {
  int code;
  std::string out;
  std::string err;
};

// Runs the whole program through the guard. The default command line gives suffix "1". A terminal
// is never expected, and standard error is captured apart from standard output.
CheckRun RunCheck(FileSystem& fs, std::vector<std::string> args = {"CHECK"}) {
  std::ostringstream out, err;
  ReadOnlyGuard guard(fs);
  int code = RunProgram(
      args, guard, out,
      []() -> std::unique_ptr<Console> {
        ADD_FAILURE() << "CHECK asked for a terminal";
        return nullptr;
      },
      err);
  return {code, out.str(), err.str()};
}

CheckRun RunCheckIn(const std::string& dir, std::vector<std::string> args = {"CHECK"}) {
  HostFileSystem fs(dir);
  return RunCheck(fs, std::move(args));
}

// Every entry under `dir` with its kind, permissions, size, modification
// time and contents.
std::string TreeSnapshot(const std::string& dir) {
  // Keyed by relative path, so the snapshot comes out sorted whatever order the directory is
  // listed in. Equal snapshots before and after a run mean no entry was added, removed, resized,
  // rewritten, retimed or had its permissions changed.
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // lstat reports a link itself rather than what it points to; the time is kept to the
    // nanosecond.
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string line = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                       std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (e.is_regular_file()) {
      auto bytes = ReadFile(e.path().string());
      line += " " + std::string(bytes.begin(), bytes.end());
    }
    entries[fs::relative(e.path(), dir).string()] = line;
  }
  // The top folder's own modification time changes when an entry is created, renamed or removed in
  // it, so it is part of the snapshot.
  struct stat st {};
  ::stat(dir.c_str(), &st);
  std::string all =
      ". " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
  for (const auto& [name, line] : entries) all += name + " " + line + "\n";
  return all;
}

// Adds or removes the write bits for owner, group and others on every entry and then on the folder
// itself. Read and search permissions stay, so the board can still be listed and read.
void SetWritable(const std::string& dir, bool writable) {
  const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
  for (const auto& e : fs::recursive_directory_iterator(dir)) fs::permissions(e.path(), write, how);
  fs::permissions(dir, write, how);
}

TaviUserRecord User(const std::string& name) {
  TaviUserRecord u;
  u.Name = name;
  // Every conference slot starts as {-1, 0}; SmallBoard sets the few that matter.
  for (auto& e : u.Conferences) e = {-1, 0};
  return u;
}

TaviMessage Message(int16_t number, int16_t from, int16_t to) {
  TaviMessage m;
  m.Number = number;
  m.Sender = from;
  m.Addressee = to;
  m.Subject = "Subject " + std::to_string(number);
  return m;
}

TaviFileEntry Entry(int16_t area, const std::string& path) {
  TaviFileEntry e;
  e.Used = 1;
  e.Path = path;
  e.UserNumber = 1;
  e.AreaNumber = area;
  e.Flag138 = 1;
  return e;
}

// A small board: PT2P of three users, conferences 0 (messages 3, 4, 7, so
// two placeholders) and 1 (message 1), three file entries in areas 0, 0, 1
// of two, then one node start-up. Information files live in INFO\.
class SmallBoard {
 public:
  // HighConference 1 gives conferences 0 and 1, and HighFileArea 1 gives areas 0 and 1. The first
  // Run converts the installation; the one with "1" starts node 1, so the board is checked as it
  // is after its first start-up.
  SmallBoard() {
    t.config.HighConference = 1;
    t.config.HighFileArea = 1;
    t.config.InfoDir = "INFO\\";
    t.config.FileAreaNames[0] = "Uploads";
    t.config.FileAreaNames[1] = "Games";
    t.users = {User("Anna"), User("Bo"), User("Cid")};
    t.users[0].Conferences[0] = {7, 0x03};
    t.users[2].Conferences[1] = {-2, 0};
    t.conferences = {{Message(3, 0, 1), Message(4, 1, -1), Message(7, 2, 0)}, {Message(1, 0, 2)}};
    t.texts = {"texts of conference 0", "text of conference 1"};
    t.files = {Entry(0, "c:\\files\\a.zip"), Entry(0, "c:\\files\\b.zip"),
               Entry(1, "c:\\games\\c.zip")};
    t.Write();
    testing::MakeDir(t.dir / "INFO");
    std::string out;
    EXPECT_EQ(t.Run(out), 0) << out;
    EXPECT_EQ(t.Run(out, {"1"}), 0) << out;
  }
  const std::string& path() const { return t.dir.path(); }
  std::string operator/(const std::string& rel) const { return t.dir / rel; }

  TaviInstallation t;
};

TEST(CheckTest, AConvertedAndStartedBoardChecksClean) {
  SmallBoard board;
  CheckRun run = RunCheckIn(board.path());
  EXPECT_EQ(run.code, 0);
  // 16 files opened on the clean small board. The JSON test below expects 15 when one of them is
  // missing.
  EXPECT_EQ(run.out, "problems: 0, notes: 0, files checked: 16\n");
  EXPECT_EQ(run.err, "");

  // The bundled sample: deleted users, gaps in message numbers, an empty
  // conference, Nordic letters.
  testing::TempDir sample;
  // A second, larger board, checked through the support routine, which returns an empty string
  // when it finds nothing.
  sample::WriteInstallation(sample.path(), sample::kSmall);
  HostFileSystem fs(sample.path());
  std::ostringstream out;
  auto no_console = [] { return std::unique_ptr<Console>(); };
  ASSERT_EQ(RunProgram({"PT2P", "tavi.cfg"}, fs, out, no_console), 0) << out.str();
  ASSERT_EQ(RunProgram({"1"}, fs, out, no_console), 0) << out.str();
  EXPECT_EQ(testing::CheckBoard(sample.path()), "");
}

// Writes `bytes` over the file's bytes from `offset` on.
void Patch(const std::string& path, size_t offset, const std::vector<uint8_t>& bytes) {
  auto contents = ReadFile(path);
  // Grows the file with zero bytes when the patch runs past its end. For example, a 36-byte file
  // patched with 2 bytes at offset 36 becomes 38 bytes.
  if (contents.size() < offset + bytes.size()) contents.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), contents.begin() + static_cast<ptrdiff_t>(offset));
  WriteFile(path, contents);
}
// Little-endian: 40000, which is 0x9C40, gives {0x40, 0x9C}.
std::vector<uint8_t> Word(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
void Cut(const std::string& path, uintmax_t size) { fs::resize_file(path, size); }

std::vector<uint8_t> JournalBytes(JournalCommand command) {
  Journal journal;
  // A journal of `command` with a three-byte body, so a case can cut it or overwrite its header
  // bytes.
  journal.command = static_cast<uint8_t>(command);
  journal.body = {1, 2, 3};
  return journal.Encode();
}

void SaveConfigWith(const SmallBoard& b, const std::function<void(ConfigRecord&)>& change) {
  HostFileSystem host(b.path());
  // Loads, changes and saves pelkcfg.1 directly on the host, outside the guard.
  ConfigRecord config = LoadConfig(host, "pelkcfg.1");
  change(config);
  SaveConfig(host, "pelkcfg.1", config);
}

// `count` headers of messages 1 on, with message `skipped` left out.
std::vector<uint8_t> Headers(int count, int skipped) {
  std::vector<uint8_t> bytes;
  MessageHeader h;
  h.Flags = 8;
  h.FromName = "Anna";
  h.FromUser = 0;
  h.ToName = "ALL";
  // Stops once `count` headers of 140 bytes are written; the skipped number is passed over but not
  // counted. Headers(1000, 469) gives messages 1 to 468, then 470 to 1001, so header 468 (counting
  // from 0) is message 470.
  for (int number = 1; static_cast<int>(bytes.size()) < count * 140; ++number) {
    if (number == skipped) continue;
    h.Number = static_cast<uint16_t>(number);
    auto e = h.Encode();
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  return bytes;
}

struct Damage {
  const char* what;
  std::function<void(const SmallBoard&)> apply;
  // Compared with Findings, so the summary line is not part of it; `code` is the expected exit
  // code.
  std::string findings;  // every line before the summary
  int code;
};

// Record offsets of the small board: headers of 140 bytes (conference 0
// holds messages 3 to 7), pointer records of 4 bytes from byte 24 (user
// k at 24 + 4k), file records of 149 bytes (areas 0, 0, 1).
const std::vector<Damage>& Damages() {
  // Built once and shared by every run of the test.
  static const std::vector<Damage> damages = {
      {"a missing text file", [](auto& b) { fs::remove(b / "MAIN/msgtext.001"); },
       "MAIN\\msgtext.001: problem: missing\n", 10},
      {"a header file cut short", [](auto& b) { Cut(b / "MAIN/msgheade.000", 5 * 140 - 10); },
       "MAIN\\msgheade.000: problem: 690 bytes, not a whole number of 140-byte headers "
       "(4 whole ones)\n",
       10},
      {"a header out of order", [](auto& b) { Patch(b / "MAIN/msgheade.000", 4 * 140, Word(2)); },
       "MAIN\\msgheade.000: problem: header 4 (message 2) follows message 6: out of order\n", 10},
      {"a gap in the message numbers",
       [](auto& b) { Patch(b / "MAIN/msgheade.000", 4 * 140, Word(9)); },
       "MAIN\\msgheade.000: problem: header 4 (message 9) follows message 6: a gap\n", 10},
      {"a gap where one read of the headers ends and the next begins",
       // 468 headers of 140 bytes fill the 64 KB read buffer: header 468
       // comes with the second read.
       [](auto& b) { WriteFile(b / "MAIN/msgheade.001", Headers(1000, 469)); },
       "MAIN\\msgheade.001: problem: header 468 (message 470) follows message 468: a gap\n", 10},
      {"a header naming no user", [](auto& b) { Patch(b / "MAIN/msgheade.001", 67, Word(9)); },
       "MAIN\\msgheade.001: problem: header 0 (message 1): ToUser 9 is not a user of "
       "pelkusr.dat (3 users)\n",
       10},
      {"a placeholder with a text",
       [](auto& b) { Patch(b / "MAIN/msgheade.000", 2 * 140 + 126, Word(40)); },
       "MAIN\\msgheade.000: note: header 2 (message 5): a placeholder (Flags 5) with a text or "
       "links\n",
       0},
      {"a placeholder that does not repeat the header before it",
       [](auto& b) { Patch(b / "MAIN/msgheade.000", 3 * 140 + 70, {'X'}); },
       "MAIN\\msgheade.000: note: header 3 (message 6): a placeholder (Flags 5) whose names, "
       "users, subject or date differ from the header before it\n",
       0},
      {"a pointer file of the wrong length",
       [](auto& b) {
         // The pointer file is 24 + 4 x 3 = 36 bytes; two zero bytes at 36 make it 38.
         Patch(b / "MAIN/msgusr.001", 36, {0, 0});
       },
       "MAIN\\msgusr.001: problem: 38 bytes, where 3 users need 24 + 4 x 3 = 36\n", 10},
      {"a pointer without its flag", [](auto& b) { Patch(b / "MAIN/msgusr.000", 28, Word(5)); },
       "MAIN\\msgusr.000: problem: user 1: Pointer is set without flag 1 of FlagsB (Pointer 5, "
       "FlagsB 0)\n",
       10},
      {"a pointer above 32767", [](auto& b) { Patch(b / "MAIN/msgusr.000", 24, Word(40000)); },
       "MAIN\\msgusr.000: problem: user 0: Pointer is above 32767 (Pointer 40000, FlagsB 2)\n", 10},
      {"both pointer flags", [](auto& b) { Patch(b / "MAIN/msgusr.000", 27, {6}); },
       "MAIN\\msgusr.000: problem: user 0: FlagsB has both flag 1 (a pointer) and flag 2 "
       "(Pointer 7, FlagsB 6)\n",
       10},
      {"a user index entry that differs from its record",
       [](auto& b) { Patch(b / "MAIN/pelkusr.idx", 2, {'X'}); },
       "MAIN\\pelkusr.idx: problem: entry 1 is not the first two name bytes of user record 1\n",
       10},
      {"a temporary name of PCORDER", [](auto& b) { WriteText(b / "MAIN/___usr.004", "x"); },
       "MAIN\\___usr.004: problem: a temporary name left by an interrupted PCORDER: a file that "
       "is not under its own name; PCORDER refuses to run while it is there\n",
       10},
      {"a temporary name of PFORDER", [](auto& b) { WriteText(b / "INFO/____info.001", "x"); },
       "INFO\\____info.001: problem: a temporary name left by an interrupted PFORDER: a file "
       "that is not under its own name; PFORDER refuses to run while it is there\n",
       10},
      {"the rewrites' temporary files",
       [](auto& b) {
         // Four leftover names. Only pelkbmsg.tmp is a problem, because this board has no
         // pelkbmsg.cfg. That one problem sets exit code 10, and the expected findings list the
         // four names in sorted order.
         WriteText(b / "pelkbmsg.tmp", "x");
         WriteText(b / "pelkfil.tmp", "x");
         WriteText(b / "pelkupd.1", "x");
         WriteText(b / "pelknew.tmp", "x");
       },
       "pelkbmsg.tmp: problem: left by an interrupted rewrite of pelkbmsg.cfg, which is missing: "
       "this file may hold the list\n"
       "pelkfil.tmp: note: left by an interrupted rewrite of pelkfil.cfg\n"
       "pelknew.tmp: note: left by an interrupted node start-up while it created a node file\n"
       "pelkupd.1: note: left by an interrupted PUPDATE\n",
       10},
      {"files numbered beyond the last conference and area",
       [](auto& b) {
         // Number 002 is beyond both HighConference 1 and the two areas of pelkfil.cfg.
         WriteText(b / "MAIN/msgtext.002", "x");
         WriteText(b / "INFO/fileinfo.002", "x");
       },
       "MAIN\\msgtext.002: note: numbered beyond the last conference (HighConference 1): nothing "
       "reads it\n"
       "INFO\\fileinfo.002: note: numbered beyond the last file area of pelkfil.cfg: nothing "
       "reads it\n",
       0},
      {"an area number beyond the areas",
       [](auto& b) { Patch(b / "MAIN/pelkfil.dat", 2 * 149 + 129, Word(5)); },
       "MAIN\\pelkfil.dat: problem: record 2: AreaNumber 5 is beyond the 2 areas of pelkfil.cfg\n"
       "MAIN\\pelkfil.idx: problem: area 1 is indexed as (2, 2), pelkfil.dat gives (65535, 65535) "
       "(the node start-up keeps an index of the right size; remove it and the next one writes it "
       "anew)\n"
       "MAIN\\pelkfil.idx: problem: the closing pair is (3, 65535), pelkfil.dat gives (2, 65535) "
       "(the node start-up keeps an index of the right size; remove it and the next one writes it "
       "anew)\n",
       10},
      {"an area's records in two runs",
       [](auto& b) {
         // Record 0 moves into area 1, so the areas of records 0, 1, 2 become 1, 0, 1, and record
         // 2 is cut off from area 1's first run.
         Patch(b / "MAIN/pelkfil.dat", 0 * 149 + 129, Word(1));
         // With the index gone, only a note about it remains, so the run-order problem is the one
         // finding about pelkfil.dat itself.
         fs::remove(b / "MAIN/pelkfil.idx");
       },
       "MAIN\\pelkfil.dat: problem: record 2 of area 1 lies after the area's first run "
       "(record 0): the BBS does not see it\n"
       "MAIN\\pelkfil.idx: note: missing: the next node start-up writes it\n",
       10},
      {"an index of the right size and wrong contents",
       [](auto& b) { Patch(b / "MAIN/pelkfil.idx", 2, Word(0)); },
       "MAIN\\pelkfil.idx: problem: area 0 is indexed as (0, 0), pelkfil.dat gives (0, 1) (the "
       "node start-up keeps an index of the right size; remove it and the next one writes it "
       "anew)\n",
       10},
      {"an index of the wrong size",
       [](auto& b) {
         // The index for two areas holds three 4-byte pairs, one per area plus a closing one: 12
         // bytes. Four more bytes at 12 make 16.
         Patch(b / "MAIN/pelkfil.idx", 12, {0, 0, 0, 0});
       },
       "MAIN\\pelkfil.idx: note: 16 bytes, where the 2 areas of pelkfil.cfg need 12: the next "
       "node start-up rebuilds it\n",
       0},
      {"a file entry of a missing conference and of no user",
       [](auto& b) {
         // Writes 4 | 0x80 at byte 131 of record 0 and the word 7 at byte 134, which gives the
         // kind-4 entry of conference 7 that the finding reports.
         Patch(b / "MAIN/pelkfil.dat", 131, {4 | 0x80, 0, 0, 7, 0});
         // Record 1's UserNumber becomes 3, one past the users 0 to 2.
         Patch(b / "MAIN/pelkfil.dat", 149 + 125, Word(3));
       },
       "MAIN\\pelkfil.dat: problem: record 0: a kind-4 entry of conference 7, which does not "
       "exist (HighConference 1)\n"
       "MAIN\\pelkfil.dat: problem: record 1: UserNumber 3 is not a user of pelkusr.dat (3 "
       "users)\n",
       10},
      {"a conference list naming a missing conference",
       [](auto& b) {
         WriteText(b / "pelkbmsg.cfg",
                   "H1\r\nH2\r\n; comment\r\nH3\r\nC 0 a\r\nx\r\nC $2 b\r\nx\r\n\r\n");
       },
       "pelkbmsg.cfg: problem: line 7 names conference 2, which does not exist (HighConference "
       "1)\n"
       "pelkbmsg.cfg: note: line 9 stands where a conference line belongs but carries no "
       "conference number\n",
       10},
      {"a journal of an interrupted update",
       [](auto& b) { WriteFile(b / "pelkutls.jnl", JournalBytes(JournalCommand::kPcorder)); },
       "pelkutls.jnl: problem: an update by PCORDER was cut short: the next run of pelkutls "
       "finishes it\n",
       10},
      {"an incomplete journal",
       [](auto& b) {
         auto bytes = JournalBytes(JournalCommand::kPforder);
         // One byte short, so the journal ends before its body is whole.
         bytes.pop_back();
         WriteFile(b / "pelkutls.jnl", bytes);
       },
       "pelkutls.jnl: note: an incomplete journal of PFORDER, cut off before its first change: the "
       "next run of pelkutls removes it\n",
       0},
      {"a journal of a command this version does not know",
       [](auto& b) { WriteFile(b / "pelkutls.jnl", JournalBytes(static_cast<JournalCommand>(9))); },
       "pelkutls.jnl: problem: an update by a command that this version of pelkutls does not "
       "know was cut short: it cannot finish it\n",
       10},
      {"a journal whose header gives a body of 4 GB",
       [](auto& b) {
         auto bytes = JournalBytes(JournalCommand::kPupdate);
         // Bytes 12 to 15 set to 0xFF: a body length of about 4 GB in a file of a few bytes, which
         // is found to be incomplete.
         for (int i = 12; i < 16; ++i) bytes[i] = 0xFF;
         WriteFile(b / "pelkutls.jnl", bytes);
       },
       "pelkutls.jnl: note: an incomplete journal of PUPDATE, cut off before its first change: the "
       "next run of pelkutls removes it\n",
       0},
      {"node files missing",
       [](auto& b) {
         // The findings spell the names without an extension with a trailing dot.
         fs::remove(b / "pelknode");
         fs::remove(b / "pelkevt");
         fs::remove(b / "MAIN/sysnote");
       },
       "pelknode.: note: missing: the next node start-up creates it\n"
       "pelkevt.: note: missing: the next node start-up creates it\n"
       "MAIN\\sysnote: note: missing: the next node start-up creates it\n",
       0},
      {"node files of wrong sizes",
       [](auto& b) {
         // pelknode is 49 bytes for NodeCount 1; 49 zero bytes at 49 make it 98. pelkevt goes down
         // to 100 of its 1746 bytes, and pelkstat.1 goes down to 26 bytes.
         Patch(b / "pelknode", 49, std::vector<uint8_t>(49));
         Cut(b / "pelkevt", 100);
         Cut(b / "pelkstat.1", 26);
       },
       "pelknode.: note: 98 bytes, where NodeCount 1 needs 49: the next node start-up adds or "
       "drops records\n"
       "pelkevt.: problem: 100 bytes, where the event calendar holds 873 words (1746 bytes)\n"
       "pelkstat.1: problem: 26 bytes: the node start-up on a new day of the week stops reading "
       "its first 6 records\n",
       10},
      {"a folder where a file belongs",
       [](auto& b) {
         fs::remove(b / "MAIN/msgheade.001");
         // The host gives no reason for a folder, so the finding uses OpenToCheck's own wording.
         fs::create_directory(b / "MAIN/msgheade.001");
       },
       "MAIN\\msgheade.001: problem: cannot be opened for reading: access denied (a folder in "
       "its place, or no read permission)\n",
       10},
      {"a FIFO where a file belongs",
       [](auto& b) {
         fs::remove(b / "MAIN/msgheade.001");
         // ASSERT_EQ inside the lambda leaves only the lambda when it fails.
         ASSERT_EQ(::mkfifo((b / "MAIN/msgheade.001").c_str(), 0644), 0);
       },
       "MAIN\\msgheade.001: problem: cannot be opened for reading: access denied (not a "
       "regular file)\n",
       10},
      {"a configuration of an older layout", [](auto& b) { Cut(b / "pelkcfg.1", 1825); },
       "pelkcfg.1: problem: a configuration of an older layout (1825 bytes): run pelkutls "
       "PUPDATE H\n",
       10},
      {"a configuration of the oldest layout", [](auto& b) { Cut(b / "pelkcfg.1", 958); },
       "pelkcfg.1: problem: a configuration of an older layout (958 bytes): run pelkutls "
       "PUPDATE A, then each later step up to H\n",
       10},
      {"no configuration", [](auto& b) { fs::remove(b / "pelkcfg.1"); },
       "pelkcfg.1: problem: missing: without it there is no board to check\n", 10},
      {"a main folder that is not there",
       [](auto& b) { SaveConfigWith(b, [](ConfigRecord& c) { c.MainDir = "GONE\\"; }); },
       "pelkcfg.1: problem: MainDir \"GONE\\\" names no folder that can be listed: path not "
       "found\n",
       10},
      {"a node number beyond the nodes",
       [](auto& b) { SaveConfigWith(b, [](ConfigRecord& c) { c.NodeNumber = 2; }); },
       "pelkcfg.1: problem: NodeNumber 2 is not between 1 and NodeCount 1: the node has no record "
       "of its own in pelknode.\n"
       "pelkstat.2: note: missing: the next node start-up creates it\n",
       10},
  };
  return damages;
}

// Everything before the summary line.
std::string Findings(const std::string& out) {
  // Searching from two characters before the end skips the summary's own newline. "a\nproblems:
  // 0\n" gives "a\n", and output holding only the summary gives "".
  size_t summary = out.rfind('\n', out.size() < 2 ? 0 : out.size() - 2);
  return summary == std::string::npos ? "" : out.substr(0, summary + 1);
}

TEST(CheckTest, EachDamageIsFoundInItsFileAndNothingChanges) {
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    SmallBoard board;
    // The damage goes onto a fresh board each time, and the snapshot is taken after it, so only
    // changes made by CHECK show.
    d.apply(board);
    const std::string before = TreeSnapshot(board.path());
    CheckRun run = RunCheckIn(board.path());
    EXPECT_EQ(Findings(run.out), d.findings);
    EXPECT_EQ(run.code, d.code);
    EXPECT_EQ(TreeSnapshot(board.path()), before);

    // The same board made read-only checks the same.
    SetWritable(board.path(), false);
    const std::string read_only = TreeSnapshot(board.path());
    CheckRun again = RunCheckIn(board.path());
    // With write permission removed, the whole output, summary included, must be the same as
    // before.
    EXPECT_EQ(again.out, run.out);
    EXPECT_EQ(again.code, run.code);
    EXPECT_EQ(TreeSnapshot(board.path()), read_only);
    SetWritable(board.path(), true);
  }
}

TEST(CheckTest, CommandLine) {
  SmallBoard board;
  // The configuration now lives only under suffix b, so the default suffix 1 finds none and "b"
  // finds the board.
  fs::copy_file(board / "pelkcfg.1", board / "pelkcfg.b");
  fs::remove(board / "pelkcfg.1");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out_start;
    std::string err;
  } cases[] = {
      {{"check"}, 10, "pelkcfg.1: problem: missing", ""},
      {{"Check", "b"}, 0, "problems: 0,", ""},
      {{"CHECK", "--json", "b"}, 0, "{\"kind\":\"summary\",\"problems\":0,", ""},
      {{"CHECK", "--verbose"},
       1,
       "",
       "CHECK: unknown option --verbose (CHECK [suffix] [--json])\n"},
      {{"CHECK", "b", "c"},
       1,
       "",
       "CHECK: more than one configuration suffix (CHECK [suffix] [--json])\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    CheckRun run = RunCheckIn(board.path(), c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start);
    // A refused command line writes nothing to standard output.
    if (c.out_start.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
  }
}

// A JSON object of string and number members, one level deep, as CHECK
// writes them: the members, strings decoded to UTF-8, numbers as written.
// Fails the test on anything that is not valid JSON of that shape.
std::map<std::string, std::string> ParseJsonObject(const std::string& text) {
  std::map<std::string, std::string> members;
  size_t i = 0;
  auto fail = [&](const char* why) {
    ADD_FAILURE() << why << " at " << i << " in " << text;
    return std::map<std::string, std::string>{};
  };
  auto string_at = [&](std::string& value) {
    if (text[i++] != '"') return false;
    while (i < text.size() && text[i] != '"') {
      unsigned char c = static_cast<unsigned char>(text[i++]);
      if (c < 0x20 || c >= 0x7F) return false;  // raw bytes are not allowed here
      if (c != '\\') {
        value += static_cast<char>(c);
        continue;
      }
      char e = text[i++];
      if (e == 'u') {
        unsigned code = std::stoul(text.substr(i, 4), nullptr, 16);
        i += 4;
        if (code < 0x80) {
          value += static_cast<char>(code);
        } else if (code < 0x800) {
          value += static_cast<char>(0xC0 | (code >> 6));
          value += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          value += static_cast<char>(0xE0 | (code >> 12));
          value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          value += static_cast<char>(0x80 | (code & 0x3F));
        }
      } else if (e == '"' || e == '\\') {
        value += e;
      } else {
        return false;
      }
    }
    // False when the text ends before the closing quote; otherwise moves past the quote.
    return i++ < text.size();
  };
  if (text.empty() || text[i++] != '{') return fail("no object");
  while (true) {
    std::string key, value;
    if (!string_at(key) || text[i++] != ':') return fail("bad member name");
    if (text[i] == '"') {
      if (!string_at(value)) return fail("bad string");
    } else {
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        value += text[i++];
      if (value.empty()) return fail("bad value");
    }
    members[key] = value;
    if (text[i] == '}') break;
    if (text[i++] != ',') return fail("no comma");
  }
  // After the break, i stands on the closing brace, so the brace must be the last character of the
  // line.
  if (i + 1 != text.size()) return fail("trailing text");
  return members;
}

TEST(CheckTest, JsonHasOneObjectPerLineWithTheNamesInUnicode) {
  SmallBoard board;
  // A main folder whose name holds the code page 437 letter a-umlaut.
  fs::rename(board / "MAIN", board / "M\x84IN");
  SaveConfigWith(board, [](ConfigRecord& c) { c.MainDir = "M\x84IN\\"; });
  fs::remove(board / "M\x84IN/msgtext.001");
  WriteText(board / "pelkbmsg.tmp", "x");

  CheckRun run = RunCheckIn(board.path(), {"CHECK", "--json"});
  EXPECT_EQ(run.code, 10);
  std::vector<std::map<std::string, std::string>> objects;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) objects.push_back(ParseJsonObject(line));
  ASSERT_EQ(objects.size(), 3u) << run.out;
  // Two problems: the missing text file, and pelkbmsg.tmp with no pelkbmsg.cfg. 15 files are
  // counted, one fewer than the clean board's 16, because a missing file is not counted.
  EXPECT_EQ(objects[0],
            (std::map<std::string, std::string>{
                {"file", "M\xC3\xA4IN\\msgtext.001"}, {"kind", "problem"}, {"what", "missing"}}));
  EXPECT_EQ(objects[1]["file"], "pelkbmsg.tmp");
  EXPECT_EQ(objects[2],
            (std::map<std::string, std::string>{
                {"kind", "summary"}, {"problems", "2"}, {"notes", "0"}, {"files", "15"}}));
}

// pelkusr.dat is read to its end whatever its index reaches: with the
// index missing or holding the first user only, a read failure in the last
// part of a user base bigger than one read is still found.
TEST(CheckTest, TheUserBaseIsReadToItsEndWhateverItsIndexReaches) {
  for (const bool index_missing : {true, false}) {
    SCOPED_TRACE(index_missing ? "index missing" : "index of the first user only");
    SmallBoard board;
    // 400 users of 219 bytes: more than one read of 64 KB.
    const std::vector<uint8_t> three = ReadFile(board / "MAIN/pelkusr.dat");
    std::vector<uint8_t> users;
    for (int k = 0; k < 400; ++k) {
      const size_t at = (k % 3) * UserRecord::kSize;
      users.insert(users.end(), three.begin() + at, three.begin() + at + UserRecord::kSize);
    }
    WriteFile(board / "MAIN/pelkusr.dat", users);
    if (index_missing) {
      fs::remove(board / "MAIN/pelkusr.idx");
    } else {
      // Only the first two bytes of user 0, so the index covers the first user alone.
      WriteFile(board / "MAIN/pelkusr.idx", {users[0], users[1]});
    }
    HostFileSystem host(board.path());
    FaultFileSystem logged(host);
    logged.set_logging(true);
    RunCheck(logged);
    long last_read = 0;
    int reads = 0;
    // The log numbers operations in order. last_read is the 1-based number of the last read of
    // pelkusr.dat, the form FailAt takes.
    for (size_t k = 0; k < logged.log().size(); ++k) {
      const std::string& line = logged.log()[k];
      if (line.find(" read ") != std::string::npos && line.find("pelkusr.dat") != std::string::npos) {
        last_read = static_cast<long>(k) + 1;
        ++reads;
      }
    }
    EXPECT_GE(reads, 2);
    // At least two reads show the file spans more than one read. With fewer, there is no later
    // read to fail, and FailAt(0) is avoided.
    if (reads < 2) continue;
    FaultFileSystem faulty(host);
    // Only that last read fails, so the problem appears only if CHECK reads beyond what the index
    // covers.
    faulty.FailAt(last_read);
    CheckRun run = RunCheck(faulty);
    EXPECT_EQ(run.code, 10);
    EXPECT_NE(run.out.find("MAIN\\pelkusr.dat: problem: cannot be read to its end"),
              std::string::npos)
        << run.out;
  }
}

TEST(CheckTest, AFailingFileOperationIsAProblemAndTheCheckGoesOn) {
  SmallBoard board;
  HostFileSystem host(board.path());
  FaultFileSystem counting(host);
  // A clean run counts the operations; more than 40 shows the board was really walked.
  ASSERT_EQ(RunCheck(counting).code, 0);
  const long operations = counting.operations();
  ASSERT_GT(operations, 40);
  const std::string before = TreeSnapshot(board.path());
  // Each operation in turn fails with a general failure on a fresh wrapper. Every run must report
  // a problem naming it, must not end in a runtime error, and must still finish with its summary.
  for (long k = 1; k <= operations; ++k) {
    FaultFileSystem faulty(host);
    faulty.FailAt(k, kGeneralFailure);
    faulty.set_logging(true);
    CheckRun run = RunCheck(faulty);
    // The log is numbered from 0, so operation k is entry k - 1; the trace names the operation
    // that failed.
    SCOPED_TRACE(faulty.log().at(static_cast<size_t>(k - 1)));
    EXPECT_EQ(run.code, 10) << run.out;
    EXPECT_EQ(run.out.find("Runtime error"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("general failure"), std::string::npos) << run.out;
    // The last line, found as in Findings, must be the summary.
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1, 10), "problems: ");
  }
  // Compared once, after every failing run, against the board as it was before the loop.
  EXPECT_EQ(TreeSnapshot(board.path()), before);
}

}  // namespace
}  // namespace pelk
