/*
 * Runs PUPDATE through the whole program (RunProgram) on a temporary folder and checks the bytes,
 * output and exit code each case leaves behind. StepCases holds, for each letter A to H, the
 * source and target sizes and the initial values of the fields that step adds. ExpectedAddedBytes
 * and Upgraded turn that table into expected file contents. Pattern fills files with no zero
 * bytes, so an added field left unset shows up. The last two tests wrap the folder in a
 * FaultFileSystem, either to log every operation and check the journal's order, or to fail one
 * chosen operation and check that each file ends wholly old or wholly new.
 */
#include "upgrade/pupdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/startup.h"
#include "common/config_file.h"
#include "platform/dos_error.h"
#include "platform/fault_file_system.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::FileExists;
using testing::ListDir;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct RunResult {
  int code;
  std::string out;
  std::string err;
};

// Returns the program's exit code together with everything it wrote to standard output and
// standard error.
RunResult RunArgs(FileSystem& fs, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = RunProgram(args, fs, out, ConsoleOpener{}, err);
  return {code, out.str(), err.str()};
}

RunResult Pupdate(FileSystem& fs, const std::string& letter) {
  return RunArgs(fs, {"PUPDATE", letter});
}

// A file of `size` bytes without a single zero byte, so that an added field
// that was left unset cannot pass for one set to 0.
Bytes Pattern(size_t size, int seed = 0) {
  // Values run from 1 to 250, so no byte is zero. The seed shifts the run so that files within one
  // test differ: seed 1 starts 2, 9, 16.
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(1 + (i * 7 + seed) % 250);
  return b;
}

Bytes Str(const std::string& text) {
  // A length byte followed by the characters: "ATZ" becomes 3, 'A', 'T', 'Z'.
  Bytes b(1 + text.size());
  b[0] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}

// Low byte first: 19200 (0x4B00) gives 0x00, 0x4B.
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

Bytes Repeat(const Bytes& unit, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.insert(b.end(), unit.begin(), unit.end());
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The bytes a step adds, written out from the layout table: every byte is 0
// except the fields listed with their initial values.
struct Field {
  size_t offset;
  Bytes bytes;
};
struct StepCase {
  char step;
  size_t source;
  size_t target;
  std::vector<Field> fields;
};

const std::vector<StepCase>& StepCases() {
  // Offsets are absolute positions in the target layout, each at or past the source size. In G the
  // fields end exactly at the target: 32 bytes from 1765, 24 from 1797, a word at 1821 and two
  // bytes at 1823 reach 1825. B adds 99 bytes, all zero.
  static const std::vector<StepCase> cases = {
      {'A', 958, 1003, {{958, U16(19200)}, {962, Str("ATZ")}}},
      {'B', 1003, 1102, {}},
      {'C', 1102, 1113, {{1111, {1}}}},
      {'D', 1113, 1185, {{1184, {31}}}},
      {'E', 1185, 1200,
       {{1187, Concat({U16(0x3F8), U16(0x2F8), U16(0x3E8), U16(0x2E8)})}}},
      {'F', 1200, 1355,
       {{1200, Str("C:\\GL\\HSLINK.EXE")},
        {1271, Str("QRTBOX.FIL")},
        {1284, Str("Call QRT-Box!")}}},
      {'G', 1355, 1825,
       {{1765, Repeat({10, 15}, 16)}, {1797, Repeat({255}, 24)}, {1821, U16(49)},
        {1823, {1, 1}}}},
      {'H', 1825, 1898,
       {{1825, Str("C:\\BBS\\N1\\")}, {1896, {60, 5}}}},
  };
  return cases;
}

Bytes ExpectedAddedBytes(const StepCase& c) {
  // Starts all zero and copies each field in at offset minus source: in C, 1111 - 1102 puts 1 at
  // index 9 of 11 added bytes.
  Bytes added(c.target - c.source, 0);
  for (const Field& f : c.fields) {
    std::copy(f.bytes.begin(), f.bytes.end(), added.begin() + (f.offset - c.source));
  }
  return added;
}

// The content a file has after a successful step.
Bytes Upgraded(const Bytes& old, char step) {
  for (const StepCase& c : StepCases()) {
    if (c.step == step) {
      Bytes b = old;
      Bytes added = ExpectedAddedBytes(c);
      b.insert(b.end(), added.begin(), added.end());
      return b;
    }
  }
  // An unknown letter gives empty contents.
  return {};
}

TEST(PupdateTest, EveryStepKeepsTheOldBytesAndAddsItsGroupWithInitialValues) {
  for (const StepCase& c : StepCases()) {
    SCOPED_TRACE(std::string("step ") + c.step);
    TempDir dir;
    HostFileSystem fs(dir.path());
    // The step letter seeds the pattern, so each step's file is different.
    Bytes old = Pattern(c.source, c.step);
    WriteFile(dir / "pelkcfg.1", old);

    RunResult r = Pupdate(fs, std::string(1, c.step));

    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Updating: pelkcfg.1\nDone.\n");
    Bytes now = ReadFile(dir / "pelkcfg.1");
    ASSERT_EQ(now.size(), c.target);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + c.source), old);
    EXPECT_EQ(Bytes(now.begin() + c.source, now.end()), ExpectedAddedBytes(c));
    // Only the file remains: no temporary pelkupd file or journal is left after a successful run.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pelkcfg.1"});
  }
}

TEST(PupdateTest, StepsAToHTurnAn006FileIntoOneTheStartUpLoads) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  ConfigRecord record = ConfigRecord::Initial();
  record.Version = "0.06";
  record.BbsName = "Nordic Night Board";
  record.SysopName = "Ada Sysop";
  record.HighConference = 30;
  record.MainDir = "C:\\BBS\\MAIN\\";
  record.InfoDir = "C:\\BBS\\INFO\\";
  record.WordD = 777;
  record.OptionI = 2;
  record.NodeCount = 4;
  record.NodeNumber = 3;
  auto full = record.Encode();
  // Keeps only the first 958 bytes, the 0.06 layout, of a full record, so every field the steps
  // add starts out absent.
  WriteFile(dir / "pelkcfg.1", Bytes(full.begin(), full.begin() + 958));

  for (char step = 'A'; step <= 'H'; ++step) {
    // Before step H the file holds 1825 bytes, fewer than a full record, so loading it must stop
    // with kReadPastEnd.
    if (step == 'H') {
      try {
        LoadConfig(fs, "pelkcfg.1");
        ADD_FAILURE() << "a 0.22 file must not load";
      } catch (const DosError& e) {
        EXPECT_EQ(e.code(), kReadPastEnd);
      }
    }
    ASSERT_EQ(Pupdate(fs, std::string(1, step)).code, 0) << step;
  }

  EXPECT_EQ(ReadFile(dir / "pelkcfg.1").size(), 1898u);
  ConfigRecord loaded = LoadConfig(fs, "pelkcfg.1");
  EXPECT_EQ(loaded.Version, "0.06");
  EXPECT_EQ(loaded.BbsName, "Nordic Night Board");
  EXPECT_EQ(loaded.MainDir, "C:\\BBS\\MAIN\\");
  EXPECT_EQ(loaded.NodeCount, 4);
  EXPECT_EQ(loaded.NodeNumber, 3);
  EXPECT_EQ(loaded.BaudRate, 19200);
  EXPECT_EQ(loaded.AdvertText, "Call QRT-Box!");
  EXPECT_EQ(loaded.NodeLocalDir, "C:\\BBS\\N1\\");
  EXPECT_EQ(loaded.OptionY, 5);
  // Equality with the whole record shows that each initial value a step writes matches the
  // record's field and that the old fields survive all eight steps.
  EXPECT_EQ(loaded, record);
}

TEST(PupdateTest, CommandLineErrorsTouchNoFile) {
  const std::string usage =
      "\nUsage: PELK PUPDATE [A-H]\n\n"
      "A   v0.06 --> v0.07\n"
      "B   v0.07 -> v0.08\n"
      "C   v0.10 -> v0.12\n"
      "D   v0.12 -> v0.14\n"
      "E   v0.14 -> v0.15\n"
      "F   v0.17 -> v0.18\n"
      "G   v0.21 -> v0.22\n"
      "H   v0.24 -> v0.25\n";
  const std::string invalid = "Invalid command line.\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  // A wrong number of arguments gives the usage and 14, whatever the case of the command name. A
  // second word that is not a single letter A to H gives 15, the empty word included.
  const std::vector<Case> cases = {
      {{"PUPDATE"}, 14, usage},
      {{"pupdate", "A", "B"}, 14, usage},
      {{"PUPDATE", "I"}, 15, invalid},
      {{"PUPDATE", "AB"}, 15, invalid},
      {{"PUPDATE", "1"}, 15, invalid},
      {{"PUPDATE", "@"}, 15, invalid},
      {{"PUPDATE", ""}, 15, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TempDir dir;
    HostFileSystem fs(dir.path());
    Bytes old = Pattern(958);
    WriteFile(dir / "pelkcfg.1", old);

    RunResult r = RunArgs(fs, c.args);

    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    // The 958-byte file, which step A would accept, must stay byte for byte the same after a
    // refused command line.
    EXPECT_EQ(ReadFile(dir / "pelkcfg.1"), old);
  }
}

TEST(PupdateTest, LowerCaseLetterWorksAndNoFileMeansJustDone) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  // With no configuration file the run still exits 0 and prints Done.; the reason goes to standard
  // error.
  RunResult empty = Pupdate(fs, "h");
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(empty.out, "Done.\n");
  // Standard error says why nothing happened.
  EXPECT_EQ(empty.err, "There is no pelkcfg.* file in " + dir.path() +
                           " (the current folder): nothing was upgraded.\n"
                           "Run PUPDATE in the folder that holds the node's configuration "
                           "files.\n");

  Bytes old = Pattern(1825);
  WriteFile(dir / "pelkcfg.1", old);
  // A lower-case h on an 1825-byte file upgrades it and writes nothing to standard error.
  RunResult r = Pupdate(fs, "h");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir / "pelkcfg.1"), Upgraded(old, 'H'));
}

TEST(PupdateTest, UpgradesEveryMatchingFileKeepingNameAndPermissions) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  Bytes one = Pattern(1200, 1), two = Pattern(1200, 2), three = Pattern(1200, 3);
  Bytes other = Pattern(1200, 4);
  WriteFile(dir / "pelkcfg.1", one);
  WriteFile(dir / "pelkcfg.2", two);
  // An upper-case name matches pelkcfg.* too, while pelkcfgx.1 does not and must stay unchanged.
  WriteFile(dir / "PELKCFG.BAK", three);
  WriteFile(dir / "pelkcfgx.1", other);
  namespace stdfs = std::filesystem;
  // These restricted permissions must survive the file being replaced through its temporary copy.
  stdfs::permissions(dir / "pelkcfg.2", stdfs::perms::owner_read | stdfs::perms::owner_write);

  RunResult r = Pupdate(fs, "F");

  EXPECT_EQ(r.code, 0);
  // The files are reported in this order, the upper-case name first.
  EXPECT_EQ(r.out,
            "Updating: PELKCFG.BAK\nUpdating: pelkcfg.1\nUpdating: pelkcfg.2\nDone.\n");
  EXPECT_EQ(ReadFile(dir / "pelkcfg.1"), Upgraded(one, 'F'));
  EXPECT_EQ(ReadFile(dir / "pelkcfg.2"), Upgraded(two, 'F'));
  EXPECT_EQ(ReadFile(dir / "PELKCFG.BAK"), Upgraded(three, 'F'));
  EXPECT_EQ(ReadFile(dir / "pelkcfgx.1"), other);
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"PELKCFG.BAK", "pelkcfg.1", "pelkcfg.2", "pelkcfgx.1"}));
  EXPECT_EQ(stdfs::status(dir / "pelkcfg.2").permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write);
}

TEST(PupdateTest, RefusesFilesOfAnotherSizeAndCarriesOn) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  // Sizes of the newest layout, of step A's source, of step A's target and of no layout. Each
  // refused file adds a hint on standard error, the fitting file is still upgraded, and the run
  // exits 16.
  Bytes fits = Pattern(958, 1), current = Pattern(1898, 2), done = Pattern(1003, 3),
        cut = Pattern(500, 4);
  WriteFile(dir / "pelkcfg.1", current);
  WriteFile(dir / "pelkcfg.2", fits);
  WriteFile(dir / "pelkcfg.3", done);
  WriteFile(dir / "pelkcfg.4", cut);

  RunResult r = Pupdate(fs, "A");

  EXPECT_EQ(r.code, 16);
  EXPECT_EQ(r.out,
            "Updating: pelkcfg.1\n"
            "Skipped pelkcfg.1: it holds 1898 bytes, step A expects 958; file left unchanged.\n"
            "Updating: pelkcfg.2\n"
            "Updating: pelkcfg.3\n"
            "Skipped pelkcfg.3: it holds 1003 bytes, step A expects 958; file left unchanged.\n"
            "Updating: pelkcfg.4\n"
            "Skipped pelkcfg.4: it holds 500 bytes, step A expects 958; file left unchanged.\n"
            "Done.\n");
  // Each skipped file: where it stands and what to run for it.
  EXPECT_EQ(r.err,
            "pelkcfg.1 already has the newest layout (1898 bytes): no PUPDATE step is needed\n"
            "pelkcfg.3 has the layout of PELK 0.07 (1003 bytes): run pelkutls PUPDATE B, "
            "then C, D, E, F, G and H, one run each\n"
            "pelkcfg.4 is 500 bytes long, the size of no PELK layout (the newest holds "
            "1898): it is damaged or no configuration file\n");
  EXPECT_EQ(ReadFile(dir / "pelkcfg.1"), current);
  EXPECT_EQ(ReadFile(dir / "pelkcfg.2"), Upgraded(fits, 'A'));
  EXPECT_EQ(ReadFile(dir / "pelkcfg.3"), done);
  EXPECT_EQ(ReadFile(dir / "pelkcfg.4"), cut);
}

TEST(PupdateTest, ReadOnlyFileEndsTheRunWithError5AndStaysAsItWas) {
  TempDir dir;
  HostFileSystem fs(dir.path());
  Bytes old = Pattern(958);
  WriteFile(dir / "pelkcfg.1", old);
  // UpgradeFile opens each file for reading and writing, so on this read-only file the open fails
  // with DOS error 5 before the journal or any file is written.
  std::filesystem::permissions(dir / "pelkcfg.1", std::filesystem::perms::owner_read);

  RunResult r = Pupdate(fs, "A");

  EXPECT_EQ(r.code, 5);
  EXPECT_NE(r.out.find("Updating: pelkcfg.1\nRuntime error 005"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(dir / "pelkcfg.1"), old);
}

// The journal holds every new content before the first file changes, and
// is removed only after one flush has put them all on the disk.
TEST(PupdateTest, TheJournalComesFirstAndGoesLast) {
  TempDir dir;
  WriteFile(dir / "pelkcfg.1", Pattern(1113, 1));
  WriteFile(dir / "pelkcfg.2", Pattern(1113, 2));
  HostFileSystem host(dir.path());
  FaultFileSystem fs(host);
  fs.set_logging(true);
  ASSERT_EQ(Pupdate(fs, "D").code, 0);
  std::vector<std::string> steps;
  for (const std::string& line : fs.log()) {
    // Each log line is a prefix, a space and the operation. Only syncs, replacements, erasures and
    // the journal's close are kept.
    std::string op = line.substr(line.find(' ') + 1);
    if (op.starts_with("sync") || op.starts_with("replace") || op.starts_with("erase") ||
        op == "close pelkutls.jnl") {
      steps.push_back(op);
    }
  }
  // The journal is synced and closed, and the folder synced, before either replacement. One
  // syncall follows both replacements, and only then is the journal erased and the folder synced
  // again.
  const std::vector<std::string> expected = {
      "sync pelkutls.jnl", "close pelkutls.jnl", "syncdir ",           "replace pelkupd.1",
      "replace pelkupd.2", "syncall ",           "erase pelkutls.jnl", "syncdir "};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"pelkcfg.1", "pelkcfg.2"}));
}

// Every file operation of a run in turn fails: each configuration file is
// then either wholly old or wholly new, and the next run brings both to
// their new layout (finishing the interrupted update, or doing it anew).
TEST(PupdateTest, AFailingOperationNeverLeavesACutFileAndTheNextRunFinishes) {
  const Bytes one = Pattern(1113, 1), two = Pattern(1113, 2);
  auto set_up = [&](const TempDir& dir) {
    WriteFile(dir / "pelkcfg.1", one);
    WriteFile(dir / "pelkcfg.2", two);
  };
  // operations counts the file operations of a clean run. journal_probe is the 1-based number of
  // the first opening of the journal, the check for an unfinished run.
  long operations = 0, journal_probe = 0;
  {
    TempDir dir;
    set_up(dir);
    HostFileSystem host(dir.path());
    FaultFileSystem fs(host);
    fs.set_logging(true);
    ASSERT_EQ(Pupdate(fs, "D").code, 0);
    operations = fs.operations();
    for (size_t i = 0; i < fs.log().size() && journal_probe == 0; ++i) {
      if (fs.log()[i].ends_with(" open pelkutls.jnl")) journal_probe = static_cast<long>(i) + 1;
    }
  }
  ASSERT_GT(operations, 10);
  ASSERT_GT(journal_probe, 0);

  int first_done_only = 0, finished_by_next_run = 0;
  // Fails operation k, in a fresh folder each time, for every operation the clean run made.
  for (long k = 1; k <= operations; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k));
    TempDir dir;
    set_up(dir);
    HostFileSystem host(dir.path());
    FaultFileSystem fs(host);
    fs.FailAt(k);

    RunResult r = Pupdate(fs, "D");

    // One operation looks for a journal: failing, it reads as none.
    if (k != journal_probe) {
      // Any failure other than the journal probe must show as a runtime error and a nonzero exit
      // code.
      EXPECT_NE(r.code, 0);
      EXPECT_NE(r.out.find("Runtime error "), std::string::npos) << r.out;
    }
    Bytes now1 = ReadFile(dir / "pelkcfg.1"), now2 = ReadFile(dir / "pelkcfg.2");
    EXPECT_TRUE(now1 == one || now1 == Upgraded(one, 'D'));
    EXPECT_TRUE(now2 == two || now2 == Upgraded(two, 'D'));
    // Counts failures that struck between the two replacements.
    if (now1 != one && now2 == two) ++first_done_only;
    // Only configuration files and the journal may remain after a failure; no temporary pelkupd
    // file may be left.
    for (const std::string& name : ListDir(dir.path())) {
      EXPECT_TRUE(name.starts_with("pelkcfg.") || name == "pelkutls.jnl") << name;
    }

    HostFileSystem next(dir.path());
    std::ostringstream out, err;
    // A plain host run finishes from the journal when one is left, saying so on standard error, or
    // else upgrades the old files anew. Either way both files must end upgraded and the journal
    // gone.
    RunProgram({"PUPDATE", "D"}, next, out, ConsoleOpener{}, err);
    if (err.str().find("finishing the PUPDATE run") != std::string::npos) ++finished_by_next_run;
    EXPECT_EQ(ReadFile(dir / "pelkcfg.1"), Upgraded(one, 'D'));
    EXPECT_EQ(ReadFile(dir / "pelkcfg.2"), Upgraded(two, 'D'));
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"pelkcfg.1", "pelkcfg.2"}));
  }
  // Failures between the two replacements leave the first file upgraded,
  // and the next run finishes the update from its journal.
  EXPECT_GT(first_done_only, 0);
  EXPECT_GT(finished_by_next_run, 0);
}

}  // namespace
}  // namespace pelk
