#include "app/startup.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::ListDir;
using testing::TempDir;

const char kUsage[] =
    "\n"
    "PELKUTLS/D v0.29    (c) the PELK maintainers, free software\n"
    "\n"
    "Usage: PELKUTLS [command]\n"
    "\n"
    "PELKUTLS PT2P              Convert TAVI 9.5 - 9.9b's files to PELK\n"
    "PELKUTLS PCORDER           Rearrange conference order (CGA/EGA/VGA only)\n"
    "PELKUTLS PFORDER           Rearrange filearea order (CGA/EGA/VGA only)\n"
    "PELKUTLS PUPDATE           Update old files for new PELK\n";

const char kMissingConfig[] =
    "\nFile \"PELKCFG.*\" not found!\nPlease configure PELK with command \"PELK PCFG\".\n";

struct RunResult {
  int code;
  std::string out;
  int consoles_opened;
};

RunResult RunIn(const TempDir& dir, std::vector<std::string> args) {
  HostFileSystem fs(dir.path());
  std::ostringstream out;
  int opened = 0;
  ConsoleOpener opener = [&]() -> std::unique_ptr<Console> {
    ++opened;
    out << "no terminal\n";
    throw ProgramExit(97);
  };
  int code = RunProgram(args, fs, out, opener);
  return {code, out.str(), opened};
}

TEST(StartUpTest, UnknownOrMissingCommandsShowTheUsageScreen) {
  TempDir dir;
  for (auto args : std::vector<std::vector<std::string>>{
           {}, {"PT2P1"}, {"PT2"}, {"5"}, {"9"}, {"12"}, {"33"}, {""}, {"help"}}) {
    RunResult r = RunIn(dir, args);
    EXPECT_EQ(r.code, 1) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(r.out, kUsage);
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(StartUpTest, CommandsAreRecognisedInAnyLetterCase) {
  TempDir dir;
  // Neither command loads a configuration, so an empty folder gets past the
  // start-up; what they print is their own business.
  for (const char* c : {"pt2p", "Pt2P", "PT2P", "pupdate", "PUpdate"}) {
    RunResult r = RunIn(dir, {c});
    EXPECT_EQ(r.out.find("PELKUTLS/D"), std::string::npos) << c;
    EXPECT_EQ(r.out.find("PELKCFG"), std::string::npos) << c;
  }
}

TEST(StartUpTest, AMissingConfigurationEndsWithExitCode2AndTouchesNothing) {
  TempDir dir;
  for (auto args : std::vector<std::vector<std::string>>{{"3"}, {"0", "2"}, {"4", "abc"}}) {
    RunResult r = RunIn(dir, args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, kMissingConfig);
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(StartUpTest, TheNodeFormTakesAConfigurationSuffixAndOthersUsePelkcfg1) {
  TempDir dir;
  // Short files: the start-up's read fails and names the file it read.
  testing::WriteText(dir / "pelkcfg.1", "short");
  testing::WriteText(dir / "pelkcfg.abc", "short");
  RunResult one = RunIn(dir, {"3"});
  EXPECT_EQ(one.code, 100);
  EXPECT_EQ(one.out, "Runtime error 100: read pelkcfg.1: read past end of file\n");
  RunResult abc = RunIn(dir, {"3", "abc", "ignored"});
  EXPECT_EQ(abc.code, 100);
  EXPECT_EQ(abc.out, "Runtime error 100: read pelkcfg.abc: read past end of file\n");
  RunResult two = RunIn(dir, {"3", "2"});
  EXPECT_EQ(two.code, 2);
  EXPECT_EQ(two.out, kMissingConfig);
}

// The terminal is asked for only when the editor is about to run: the
// command's own refusals come first, with or without one.
TEST(StartUpTest, ReorderCommandsReportTheirRefusalsBeforeAskingForTheTerminal) {
  TempDir dir;
  for (const char* c : {"PCORDER", "pforder"}) {
    RunResult r = RunIn(dir, {c, "x"});
    EXPECT_EQ(r.consoles_opened, 0);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, kMissingConfig);
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
  testing::WriteText(dir / "pelkcfg.1", "short");
  RunResult r = RunIn(dir, {"PFORDER"});
  EXPECT_EQ(r.consoles_opened, 0);
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pelkcfg.1"});
}

}  // namespace
}  // namespace pelk
