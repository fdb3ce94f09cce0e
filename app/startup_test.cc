/*
 * Checks how RunProgram reads its command line and starts a run, each time in a temporary folder.
 * It covers the usage screen for unknown commands, help and version words, and commands in any
 * letter case. It also covers a missing or unopenable configuration and its hints on standard
 * error, an older configuration layout and the PUPDATE steps it is ready for, and the choice of
 * configuration suffix. Finally, reorder commands must refuse before the terminal is asked for.
 * The opener in RunIn counts its calls, writes "no terminal" and throws ProgramExit(97), so a run
 * that reached the terminal would show it.
 */
#include "app/startup.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

using testing::ListDir;
using testing::TempDir;

// Must match WriteUsage byte for byte: the lines long printed on standard output.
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

// What RunProgram writes when StartUp cannot open the configuration, before exit code 2.
const char kMissingConfig[] =
    "\nFile \"PELKCFG.*\" not found!\nPlease configure PELK with command \"PELK PCFG\".\n";

struct RunResult {
  int code;
  std::string out;
  int consoles_opened;
  std::string err;
};

RunResult RunIn(const TempDir& dir, std::vector<std::string> args) {
  HostFileSystem fs(dir.path());
  std::ostringstream out, err;
  int opened = 0;
  // Any run that asks for the terminal ends with 97 and counts the call.
  ConsoleOpener opener = [&]() -> std::unique_ptr<Console> {
    ++opened;
    out << "no terminal\n";
    throw ProgramExit(97);
  };
  int code = RunProgram(args, fs, out, opener, err);
  return {code, out.str(), opened, err.str()};
}

std::string UsageAdditions() {
  std::ostringstream s;
  WriteUsageAdditions(s);
  return s.str();
}

TEST(StartUpTest, UnknownOrMissingCommandsShowTheUsageScreen) {
  TempDir dir;
  // None is a command, a help word or a single digit from 0 to 4: "5" and "12" are no node, and
  // "-help" and "?" are not among the help words. No arguments compares an empty word.
  for (auto args : std::vector<std::vector<std::string>>{
           {}, {"PT2P1"}, {"PT2"}, {"5"}, {"9"}, {"12"}, {"33"}, {""}, {"helps"}, {"--dry-run"},
           {"-help"}, {"--versions"}, {"?"}}) {
    RunResult r = RunIn(dir, args);
    EXPECT_EQ(r.code, 1) << (args.empty() ? "(none)" : args[0]);
    // Standard output as it has always been; the lines added since follow
    // on standard error.
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, UsageAdditions());
  }
  // Usage runs create nothing in the folder.
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(StartUpTest, HelpWordsShowTheWholeScreenOnStandardOutput) {
  TempDir dir;
  // The help word is the first parameter, so the PT2P after it is never looked at.
  for (const char* word : {"--help", "--HELP", "-h", "-H", "help", "Help", "/?"}) {
    RunResult r = RunIn(dir, {word, "PT2P"});
    EXPECT_EQ(r.code, 0) << word;
    EXPECT_EQ(r.out, kUsage + UsageAdditions()) << word;
    EXPECT_EQ(r.err, "") << word;
  }
  std::string added = UsageAdditions();
  // The node start-up form and CHECK, described from column 28 as the
  // commands above them; no line wider than a DOS screen.
  EXPECT_EQ(added.rfind("PELKUTLS 0-4 [suffix]      Node housekeeping", 0), 0u);
  EXPECT_NE(added.find("\nPELKUTLS CHECK [suffix]    Check"), std::string::npos);
  EXPECT_NE(added.find("man pelkutls"), std::string::npos);
  std::istringstream lines(added);
  // Each line of the additions must fit in 79 columns.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(StartUpTest, VersionIsOneLine) {
  TempDir dir;
  RunResult r = RunIn(dir, {"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, std::string("pelkutls ") + kVersion + " (PELKUTLS/D v0.29)\n");
  // Three numbers with dots between them, nothing else.
  unsigned major, minor, patch;
  int end = 0;
  // %n records how many characters were read, so the next check proves nothing follows the third
  // number.
  EXPECT_EQ(std::sscanf(kVersion, "%u.%u.%u%n", &major, &minor, &patch, &end), 3) << kVersion;
  EXPECT_EQ(static_cast<size_t>(end), std::strlen(kVersion)) << kVersion;
  EXPECT_EQ(r.err, "");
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
  // Suffixes 1, 2 and abc, none of them present, each end with code 2.
  for (auto args : std::vector<std::vector<std::string>>{{"3"}, {"0", "2"}, {"4", "abc"}}) {
    RunResult r = RunIn(dir, args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, kMissingConfig);
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

// Standard error names the file looked for, the folder, and what is there.
TEST(StartUpTest, AMissingConfigurationIsExplainedOnStandardError) {
  TempDir dir;
  RunResult none = RunIn(dir, {"3"});
  EXPECT_EQ(none.err, "There is no pelkcfg.1 in " + dir.path() +
                          " (the current folder).\n"
                          "Run pelkutls in the folder that holds the node's configuration "
                          "files.\n");

  testing::WriteText(dir / "pelkcfg.1", "x");
  // Suffix 2 is asked for while only suffixes 1 and 7 exist, so the hint lists both files found.
  testing::WriteText(dir / "PELKCFG.7", "x");
  RunResult other = RunIn(dir, {"3", "2"});
  EXPECT_EQ(other.code, 2);
  EXPECT_EQ(other.out, kMissingConfig);
  EXPECT_EQ(other.err, "There is no pelkcfg.2 in " + dir.path() +
                           " (the current folder).\n"
                           "It holds PELKCFG.7, pelkcfg.1; the node start-up form takes the "
                           "suffix: pelkutls 1 2 reads pelkcfg.2.\n");

  ::chmod((dir / "pelkcfg.1").c_str(), 0444);
  // pelkcfg.1 now exists but is read-only, so the hint takes the "cannot be opened" branch instead
  // of listing the folder.
  RunResult read_only = RunIn(dir, {"3"});
  EXPECT_EQ(read_only.code, 2);
  EXPECT_EQ(read_only.out, kMissingConfig);
  EXPECT_EQ(read_only.err, "pelkcfg.1 in " + dir.path() +
                               " cannot be opened for reading and writing (read-only, or not "
                               "a file).\n");
}

// A configuration of an older layout fails to load as before; standard
// error names the PUPDATE step it is ready for.
TEST(StartUpTest, AnOlderConfigurationLayoutNamesItsUpgradeStep) {
  struct Case {
    size_t size;
    const char* hint;
  } cases[] = {
      {1825, "pelkcfg.1 has the layout of PELK 0.22-0.24 (1825 bytes): run pelkutls PUPDATE H"},
      {1355, "pelkcfg.1 has the layout of PELK 0.18-0.21 (1355 bytes): run pelkutls PUPDATE G, "
             "then H"},
      {1102, "pelkcfg.1 has the layout of PELK 0.08-0.10 (1102 bytes): run pelkutls PUPDATE C, "
             "then D, E, F, G and H, one run each"},
      {958, "pelkcfg.1 has the layout of PELK 0.06 (958 bytes): run pelkutls PUPDATE A, "
            "then B, C, D, E, F, G and H, one run each"},
      {1000, "pelkcfg.1 is 1000 bytes long, the size of no PELK layout (the newest holds "
             "1898): it is damaged or no configuration file"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testing::WriteFile(dir / "pelkcfg.1", std::vector<uint8_t>(c.size, 1));
    RunResult r = RunIn(dir, {"1"});
    EXPECT_EQ(r.code, 100) << c.size;
    EXPECT_EQ(r.out, "Runtime error 100: read pelkcfg.1: read past end of file\n") << c.size;
    EXPECT_EQ(r.err, std::string(c.hint) + "\n");
    // Failing to load writes nothing into the folder.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pelkcfg.1"});
  }
}

TEST(StartUpTest, TheNodeFormTakesAConfigurationSuffixAndOthersUsePelkcfg1) {
  TempDir dir;
  // Short files: the start-up's read fails and names the file it read.
  testing::WriteText(dir / "pelkcfg.1", "short");
  testing::WriteText(dir / "pelkcfg.abc", "short");
  RunResult one = RunIn(dir, {"3"});
  EXPECT_EQ(one.code, 100);
  EXPECT_EQ(one.out, "Runtime error 100: read pelkcfg.1: read past end of file\n");
  // The second parameter is the suffix; a third is not used.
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
    // With no configuration the run ends with code 2 and the opener is never called.
    RunResult r = RunIn(dir, {c, "x"});
    EXPECT_EQ(r.consoles_opened, 0);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, kMissingConfig);
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
  testing::WriteText(dir / "pelkcfg.1", "short");
  // A configuration that fails to read ends with 100, again before any terminal and without
  // writing a file.
  RunResult r = RunIn(dir, {"PFORDER"});
  EXPECT_EQ(r.consoles_opened, 0);
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pelkcfg.1"});
}

}  // namespace
}  // namespace pelk
