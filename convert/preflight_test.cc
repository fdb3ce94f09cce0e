// PT2P's installation check: every fault that would stop the conversion
// part-way is refused before the first change, with the report the failing
// step gives when the conversion runs without the check.
#include "convert/preflight.h"

#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "convert/pt2p.h"
#include "platform/dos_error.h"
#include "tests/support/tavi_installation.h"

namespace pelk {
namespace {

using testing::MakeSmallInstallation;
using testing::TaviInstallation;

// Each helper damages one name in place: Remove deletes a file, ReadOnly takes away every write
// permission, and Folder puts an empty folder where the conversion wants a file.
void Remove(const std::string& path) { std::filesystem::remove(path); }
void ReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }
void Folder(const std::string& path) { std::filesystem::create_directory(path); }

// The report of the conversion's phases run on the installation as it is,
// without the check: what a run stops with part-way. Its detail (the part
// in brackets) is left off.
std::string UncheckedRunReport(TaviInstallation& t) {
  HostFileSystem fs(t.dir.path());
  std::ostringstream out;
  Context ctx(fs, out, {"PT2P", "tavi.cfg"});
  try {
    // Only the configuration is filled in, with no scan and no check, so each phase meets the
    // damage itself and stops where a real run would.
    Pt2pPlan plan;
    plan.tavi = ReadTaviConfig(fs, "tavi.cfg");
    // The update is begun with an empty plan body; the phases only need an update to work under.
    auto update = JournaledUpdate::Begin(ctx.fs, JournalCommand::kPt2p, {});
    ConvertInstallation(ctx, plan, update);
  } catch (const DosError& e) {
    // Rebuilt from code, operation and path alone, so the bracketed detail is dropped and the
    // report can be compared whole with the case's.
    return DosError(e.code(), e.operation(), e.path()).Report();
  }
  // Reached when every phase finishes; such a case then fails, because no report reads "(no
  // error)".
  return "(no error)";
}

TEST(InstallationCheckTest, FaultsThatWouldStopTheRunPartWayChangeNothing) {
  // The name for the trace, the damage done to a fresh small installation, the exit code expected
  // and the line standard output must begin with.
  struct Case {
    const char* what;
    void (*damage)(TaviInstallation&);
    int code;
    const char* report;
  } cases[] = {
      // Missing or incomplete inputs.
      {"short config", [](TaviInstallation& t) { testing::WriteText(t.dir / "tavi.cfg", "x"); },
       100, "Runtime error 100: read tavi.cfg: read past end of file"},
      {"no users.dat", [](TaviInstallation& t) { Remove(t.Main("users.dat")); }, 2,
       "Runtime error 002: open MAIN\\users.dat: file not found"},
      {"partial user", [](TaviInstallation& t) { testing::WriteText(t.Main("users.dat"), "x"); },
       100, "Runtime error 100: read MAIN\\users.dat: read past end of file"},
      {"no mtext.01", [](TaviInstallation& t) { Remove(t.Main("mtext.01")); }, 2,
       "Runtime error 002: rename MAIN\\mtext.01: file not found"},
      {"no message.01", [](TaviInstallation& t) { Remove(t.Main("message.01")); }, 2,
       "Runtime error 002: open MAIN\\message.01: file not found"},
      {"read-only message.01", [](TaviInstallation& t) { ReadOnly(t.Main("message.01")); }, 5,
       "Runtime error 005: open MAIN\\message.01: access denied"},
      {"msgtext.001 present",
       [](TaviInstallation& t) { testing::WriteText(t.Main("MSGTEXT.001"), "old"); }, 5,
       "Runtime error 005: rename MAIN\\mtext.01: access denied"},
      {"no fildir", [](TaviInstallation& t) { Remove(t.Main("fildir")); }, 2,
       "Runtime error 002: open MAIN\\fildir: file not found"},
      // Data the conversion stops on: conference 1, after conference 0's
      // text would have been renamed.
      {"sender beyond users.dat",
       [](TaviInstallation& t) {
         // The small installation's users.dat holds three records (0 to 2), so a sender of 3 sends
         // the read past the end of the file.
         t.conferences[1] = {testing::NumberedMessage(1, 0, -1, 0),
                             testing::NumberedMessage(2, 3, -1, 0)};
         t.Write();
       },
       100, "Runtime error 100: read MAIN\\users.dat: read past end of file"},
      {"addressee -2",
       [](TaviInstallation& t) {
         // The same report as a sender beyond users.dat: an addressee of -2 is met as a read of a
         // record that is not there.
         t.conferences[1] = {testing::NumberedMessage(1, 0, -2, 0)};
         t.Write();
       },
       100, "Runtime error 100: read MAIN\\users.dat: read past end of file"},
      {"text position of 2^31",
       [](TaviInstallation& t) {
         // The case name gives this TextPos as 2^31; the conversion cannot take it as a text
         // position and stops with 207 while converting message.01.
         TaviMessage m = testing::NumberedMessage(9, -1, -1, 0);
         m.TextPos = {0xA0, 0, 0, 0, 0, 0};
         t.conferences[1] = {m};
         // The conferences are changed in memory; Write puts them into the installation's files.
         t.Write();
       },
       207, "Runtime error 207: convert MAIN\\message.01: number out of range"},
      // Outputs that cannot be written.
      {"read-only pelkcfg.1",
       [](TaviInstallation& t) {
         testing::WriteText(t.dir / "pelkcfg.1", "old");
         ReadOnly(t.dir / "pelkcfg.1");
       },
       5, "Runtime error 005: rename pelkcfg.1: access denied"},
      {"read-only pelkusr.idx",
       [](TaviInstallation& t) {
         testing::WriteText(t.Main("pelkusr.idx"), "old");
         ReadOnly(t.Main("pelkusr.idx"));
       },
       5, "Runtime error 005: create MAIN\\pelkusr.idx: access denied"},
      {"read-only msgheade.001",
       [](TaviInstallation& t) {
         testing::WriteText(t.Main("msgheade.001"), "old");
         ReadOnly(t.Main("msgheade.001"));
       },
       5, "Runtime error 005: create MAIN\\msgheade.001: access denied"},
      {"folder pelkfil.dat", [](TaviInstallation& t) { Folder(t.Main("pelkfil.dat")); }, 5,
       "Runtime error 005: create MAIN\\pelkfil.dat: access denied"},
      {"read-only pelkfil.cfg",
       [](TaviInstallation& t) {
         testing::WriteText(t.dir / "pelkfil.cfg", "old");
         ReadOnly(t.dir / "pelkfil.cfg");
       },
       5, "Runtime error 005: rename pelkfil.cfg: access denied"},
      {"folder msgusr.001", [](TaviInstallation& t) { Folder(t.Main("msgusr.001")); }, 5,
       "Runtime error 005: create MAIN\\msgusr.001: access denied"},
  };
  for (const Case& c : cases) {
    // Labels each failure with the case's name.
    SCOPED_TRACE(c.what);
    TaviInstallation t;
    // A fresh installation per case, so the damage of one case never reaches the next.
    MakeSmallInstallation(t);
    c.damage(t);
    // Compared after the run to show the refused run changed nothing.
    std::string before = t.Snapshot();
    std::string out;
    EXPECT_EQ(t.Run(out), c.code);
    // rfind at position 0 asks whether the output starts with the report, leaving room for the
    // detail after it.
    EXPECT_EQ(out.rfind(c.report, 0), 0u) << out;
    // The only line break is the last character: no progress marks or other lines came before the
    // report, so no phase had started.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // the report alone
    EXPECT_EQ(t.Snapshot(), before);

    // Without the check, the conversion itself stops with that report.
    TaviInstallation unchecked;
    // A second copy, because the unchecked run may change files before it stops.
    MakeSmallInstallation(unchecked);
    c.damage(unchecked);
    EXPECT_EQ(UncheckedRunReport(unchecked), c.report);
  }
}

TEST(InstallationCheckTest, ScanCountsWhatTheConversionWrites) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  HostFileSystem fs(t.dir.path());
  std::ostringstream out;
  // With count_all the scan also reads users.dat and fildir through, so both optional counts are
  // filled.
  Pt2pPlan plan = ScanInstallation(fs, out, "tavi.cfg", ReadTaviConfig(fs, "tavi.cfg"), true);
  EXPECT_EQ(plan.tavi_users, 3u);
  // Of the three user records, users 0 and 2 are taken over.
  EXPECT_EQ(plan.users_converted, 2u);
  ASSERT_EQ(plan.conferences.size(), 2u);
  // Message numbers 3, 4 and 7 are present; 5 and 6 between them get placeholder headers.
  EXPECT_EQ(plan.conferences[0].messages, 3u);      // 3, 4, 7
  EXPECT_EQ(plan.conferences[0].placeholders, 2u);  // 5, 6
  EXPECT_EQ(plan.conferences[1].messages, 0u);
  EXPECT_EQ(plan.file_entries, 3u);
  EXPECT_EQ(plan.files_converted, 2u);
  // The scan writes nothing to the screen when the installation is within TAVI's limits.
  EXPECT_EQ(out.str(), "");

  // The scan reads no text and no output: it passes again once the texts
  // carry their new names, as a run that finishes a conversion needs.
  std::filesystem::rename(t.Main("mtext.00"), t.Main("msgtext.000"));
  Pt2pPlan again = ScanInstallation(fs, out, "tavi.cfg", plan.tavi, false);
  EXPECT_EQ(again.conferences[0].placeholders, 2u);
  // Without count_all the summary counts stay empty.
  EXPECT_FALSE(again.users_converted.has_value());
  // The check refuses now: mtext.00 is missing and msgtext.000 is taken.
  EXPECT_THROW(CheckBeforeFirstChange(fs, again), DosError);
}

TEST(InstallationCheckTest, NotesTheExistingFilesItWouldReplace) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  HostFileSystem fs(t.dir.path());
  std::ostringstream out;
  Pt2pPlan plan = ScanInstallation(fs, out, "tavi.cfg", ReadTaviConfig(fs, "tavi.cfg"), false);
  CheckBeforeFirstChange(fs, plan);
  // A fresh installation has no output files yet, so nothing would be replaced.
  EXPECT_TRUE(plan.replaced.empty());

  // Written in capitals, yet noted below as "pelkcfg.1", in the spelling the run uses.
  testing::WriteText(t.dir / "PELKCFG.1", "old");
  testing::WriteText(t.Main("msgusr.001"), "old");
  testing::WriteText(t.Main("pelkusr.dat"), "old");
  CheckBeforeFirstChange(fs, plan);
  // The list follows the order the run reaches the files (configuration, users, then conference
  // pointers), not the order they were written here.
  EXPECT_EQ(plan.replaced, (std::vector<std::string>{"pelkcfg.1", "MAIN\\pelkusr.dat",
                                                     "MAIN\\msgusr.001"}));
}

}  // namespace
}  // namespace pelk
