// `pelkutls PT2P --dry-run`: every check, the summary, nothing changed; the
// real run afterwards writes what the summary announced.
#include "convert/conversion_summary.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <cstdio>

#include "common/config_file.h"
#include "formats/journal.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/tavi_installation.h"
#include "tools/sample_tavi.h"

namespace pelk {
namespace {

using testing::MakeSmallInstallation;
using testing::TaviInstallation;

// The exit code and both output streams of one program run.
struct RunResult {
  int code;
  std::string out;
  std::string err;
};

// Runs the whole program on the host file system rooted at dir, with a console factory that yields
// an empty pointer.
RunResult RunIn(const std::string& dir, std::vector<std::string> args) {
  HostFileSystem fs(dir);
  std::ostringstream out, err;
  int code = RunProgram(args, fs, out, [] { return std::unique_ptr<Console>(); }, err);
  return {code, out.str(), err.str()};
}

TEST(DryRunTest, ShowsTheSummaryAndChangesNothing) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  // The installation is snapshotted before the run and compared after it, which shows the dry run
  // changed nothing.
  std::string before = t.Snapshot();
  RunResult r = RunIn(t.dir.path(), {"PT2P", "--dry-run", "tavi.cfg"});
  EXPECT_EQ(r.code, 0);
  // The small installation has 3 users, 2 of them converted. Conference 0 has 3 messages and 2
  // placeholders, and conference 1 has none. 3 + 2 gives the 5 headers.
  EXPECT_EQ(r.out,
            "PT2P dry run: every check passed; nothing has been changed.\n"
            "\n"
            "TAVI installation: tavi.cfg, board \"Test\", main folder MAIN\\\n"
            "Users:        3 in users.dat: 2 converted, 1 skipped\n"
            "Conferences:  2 (0 to 1): 3 messages, 5 headers with 2 placeholders\n"
            "File entries: 3 in fildir: 2 converted, 1 skipped; 2 file areas (0 to 1)\n"
            "\n"
            "Texts it would rename, and the headers it would write beside them:\n"
            "  MAIN\\mtext.00 -> MAIN\\msgtext.000: 3 messages, 2 placeholders\n"
            "  MAIN\\mtext.01 -> MAIN\\msgtext.001: 0 messages\n"
            "\n"
            "Files it would write: pelkcfg.1, pelkfil.cfg (current folder)\n"
            "  MAIN\\pelkusr.dat, MAIN\\pelkusr.idx, MAIN\\pelkfil.dat\n"
            "  MAIN\\msgheade.000 to MAIN\\msgheade.001, MAIN\\msgusr.000 to MAIN\\msgusr.001\n"
            "Existing files it would replace: none\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(t.Snapshot(), before);
}

TEST(DryRunTest, TheOptionStandsAnywhereInAnyCase) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  std::string before = t.Snapshot();
  // The command name and the option, in any case and in either position, must give identical
  // output.
  RunResult first = RunIn(t.dir.path(), {"pt2p", "tavi.cfg", "--DRY-RUN"});
  RunResult second = RunIn(t.dir.path(), {"PT2P", "--Dry-Run", "tavi.cfg"});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out.rfind("PT2P dry run:", 0), 0u);
  EXPECT_EQ(t.Snapshot(), before);
}

// Whatever stops a real run before its first change stops the dry run the
// same way.
TEST(DryRunTest, ABrokenInstallationIsRefusedAsByARealRun) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  // Conference 1 gets a message that names user 5, who lies past the end of users.dat. Both runs
  // must stop with the same error 100 and the same text.
  t.conferences[1] = {testing::NumberedMessage(1, 5, -1, 0)};
  t.Write();
  std::string before = t.Snapshot();
  RunResult dry = RunIn(t.dir.path(), {"PT2P", "--dry-run", "tavi.cfg"});
  RunResult real = RunIn(t.dir.path(), {"PT2P", "tavi.cfg"});
  EXPECT_EQ(dry.code, 100);
  EXPECT_EQ(dry.out, real.out);
  EXPECT_EQ(dry.out,
            "Runtime error 100: read MAIN\\users.dat: read past end of file (user 5 named in "
            "MAIN\\message.01)\n");
  EXPECT_EQ(t.Snapshot(), before);
}

TEST(DryRunTest, AnInterruptedUpdateEndsItWithCode95) {
  TaviInstallation t;
  MakeSmallInstallation(t);
  // A pending journal of an interrupted PCORDER makes the dry run stop with 95, writing to err
  // rather than out and leaving the journal in place.
  Journal journal;
  journal.command = static_cast<uint8_t>(JournalCommand::kPcorder);
  journal.body = {1, 2, 3};
  testing::WriteFile(t.dir / kJournalName, journal.Encode());
  std::string before = t.Snapshot();
  RunResult r = RunIn(t.dir.path(), {"PT2P", "--dry-run", "tavi.cfg"});
  EXPECT_EQ(r.code, 95);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "pelkutls.jnl: an interrupted PCORDER is pending in this folder; --list and --dry-run "
            "change nothing and finish nothing.\n"
            "The next run that changes the board finishes it first and says so; then try "
            "again.\n");
  EXPECT_EQ(t.Snapshot(), before);
}

// The figures of a summary, read back from its text.
struct Summary {
  // Parse fills these fields from the Users line and the File entries line. It fills texts from
  // the rename lines and replaced from the indented lines under the replace heading.
  uint64_t users = 0, converted = 0, skipped = 0;
  uint64_t entries = 0, files = 0, areas = 0;
  struct Text {
    std::string from, to;
    uint64_t messages = 0, placeholders = 0;
  };
  std::vector<Text> texts;
  std::vector<std::string> replaced;
};

// The summary prints backslash paths, while snapshot trees are looked up by forward-slash paths.
std::string HostRelative(std::string dos_path) {
  std::replace(dos_path.begin(), dos_path.end(), '\\', '/');
  return dos_path;
}

// std::regex is avoided: GCC 12 warns falsely inside it.
Summary Parse(const std::string& text) {
  Summary s;
  std::istringstream lines(text);
  bool in_replaced = false;
  for (std::string line; std::getline(lines, line);) {
    unsigned long long a, b, c;
    char from[256], to[256];
    int end = 0;
    // A space in an sscanf format matches any run of whitespace, so the padded "Users:" label
    // still matches.
    if (std::sscanf(line.c_str(), "Users: %llu in users.dat: %llu converted, %llu skipped", &a,
                    &b, &c) == 3) {
      s.users = a;
      s.converted = b;
      s.skipped = c;
    } else if (std::sscanf(line.c_str(), "File entries: %llu in fildir: %llu converted, %*u "
                           "skipped; %llu file area", &a, &b, &c) == 3) {
      // %*u reads and discards the skipped count. "file area" matches both the singular and the
      // plural.
      s.entries = a;
      s.files = b;
      s.areas = c;
    } else if (std::sscanf(line.c_str(), "  %255s -> %255[^:]: %llu message%n", from, to, &a,
                           &end) == 3) {
      // ", N placeholders" follows when there are any.
      size_t comma = line.find(", ", static_cast<size_t>(end));
      // %n stores where "message" ended, and it does not count toward sscanf's result, so 3 still
      // means every conversion matched. stoull stops at the first non-digit, so " placeholders" is
      // ignored.
      b = comma == std::string::npos ? 0 : std::stoull(line.substr(comma + 2));
      s.texts.push_back({HostRelative(from), HostRelative(to), a, b});
    } else if (line.rfind("Existing files it would replace (", 0) == 0) {
      // Indented lines after this heading are replaced paths until any other line ends the list.
      // The rename lines, also indented, are caught by the earlier branch.
      in_replaced = true;
    } else if (in_replaced && line.rfind("  ", 0) == 0) {
      s.replaced.push_back(HostRelative(line.substr(2)));
    } else {
      in_replaced = false;
    }
  }
  return s;
}

// An absent file counts as size 0.
size_t SizeIn(const testing::Tree& tree, const std::string& path) {
  auto bytes = testing::FileIn(tree, path);
  return bytes ? bytes->size() : 0;
}

// On the bundled sample (users deleted both ways, gaps in message numbers,
// unused file entries) with a PELK installation in the way: the summary's
// figures are the records the real run writes, and the files it names as
// replaced are exactly the existing files that change.
TEST(DryRunTest, ARealRunWritesWhatTheSummaryAnnounced) {
  testing::TempDir dir;
  sample::WriteInstallation(dir.path(), sample::kSmall);
  {
    // The three planted files stand for an older PELK installation that the conversion must
    // overwrite and the summary must list.
    HostFileSystem fs(dir.path());
    ConfigRecord old = ConfigRecord::Initial();
    old.BbsName = "Old board";
    SaveConfig(fs, "pelkcfg.1", old);
    testing::WriteText(dir / "MAIN/pelkusr.dat", "old users");
    testing::WriteText(dir / "MAIN/msgheade.002", "old headers");
  }
  testing::Tree before = testing::SnapshotTree(dir.path());

  RunResult dry = RunIn(dir.path(), {"PT2P", "--dry-run", "tavi.cfg"});
  ASSERT_EQ(dry.code, 0) << dry.out;
  EXPECT_EQ(testing::SnapshotTree(dir.path()), before);
  EXPECT_NE(dry.out.find("A PELK installation is here already (pelkcfg.1 of board \"Old "
                         "board\"): the conversion would overwrite the files above.\n"),
            std::string::npos)
      << dry.out;
  // The figures are read from the dry run's text and then checked against the files the real run
  // produces.
  Summary s = Parse(dry.out);

  RunResult real = RunIn(dir.path(), {"PT2P", "tavi.cfg"});
  ASSERT_EQ(real.code, 0) << real.out;
  testing::Tree after = testing::SnapshotTree(dir.path());

  // users.dat holds 512 bytes per user. pelkusr.dat holds 219 bytes and pelkusr.idx 2 bytes per
  // converted user.
  EXPECT_EQ(SizeIn(before, "MAIN/users.dat"), s.users * 512);
  EXPECT_EQ(s.converted + s.skipped, s.users);
  // A non-zero skip count shows that the sample's deleted users were seen.
  EXPECT_GT(s.skipped, 0u);
  EXPECT_EQ(SizeIn(after, "MAIN/pelkusr.dat"), s.converted * 219);
  EXPECT_EQ(SizeIn(after, "MAIN/pelkusr.idx"), s.converted * 2);

  ASSERT_EQ(s.texts.size(), static_cast<size_t>(sample::kSmall.high_conference + 1));
  uint64_t placeholders = 0;
  for (size_t c = 0; c < s.texts.size(); ++c) {
    const Summary::Text& text = s.texts[c];
    SCOPED_TRACE(text.from);
    // Each old text is gone and its new name holds exactly the old bytes, so it was renamed, not
    // rewritten.
    EXPECT_FALSE(testing::FileIn(after, text.from).has_value());
    EXPECT_EQ(testing::FileIn(after, text.to), testing::FileIn(before, text.from));
    // The last three characters of the new text name give the conference number. msgheade and
    // msgusr use all three characters, and message uses the last two.
    std::string nnn = text.to.substr(text.to.size() - 3);
    auto headers = testing::FileIn(after, "MAIN/msgheade." + nnn);
    ASSERT_TRUE(headers.has_value());
    // Headers take 140 bytes each, one per message and one per placeholder. The headers whose byte
    // at offset 2 is 5 must be as many as the summary's placeholders.
    ASSERT_EQ(headers->size(), (text.messages + text.placeholders) * 140);
    uint64_t flagged = 0;
    for (size_t at = 0; at < headers->size(); at += 140) flagged += (*headers)[at + 2] == 5;
    EXPECT_EQ(flagged, text.placeholders);
    EXPECT_EQ(SizeIn(before, "MAIN/message." + nnn.substr(1)), text.messages * 62);
    // msgusr.NNN holds 24 bytes plus 4 per converted user in every conference.
    EXPECT_EQ(SizeIn(after, "MAIN/msgusr." + nnn), 24 + s.converted * 4);
    placeholders += text.placeholders;
  }
  EXPECT_GT(placeholders, 0u);

  // fildir holds 256 bytes per entry and pelkfil.dat 149 bytes per converted entry. The sample's
  // unused entries make converted fewer than entries.
  EXPECT_EQ(SizeIn(before, "MAIN/fildir"), s.entries * 256);
  EXPECT_LT(s.files, s.entries);
  EXPECT_EQ(SizeIn(after, "MAIN/pelkfil.dat"), s.files * 149);
  auto areas = testing::FileIn(after, "pelkfil.cfg");
  ASSERT_TRUE(areas.has_value());
  // pelkfil.cfg must have one line per file area, counted by its newlines.
  EXPECT_EQ(static_cast<uint64_t>(std::count(areas->begin(), areas->end(), '\n')), s.areas);

  // The existing files that changed are those the summary named, besides
  // the texts it said it would rename.
  std::vector<std::string> changed;
  // Entries without contents are passed over. Renamed texts are left out because they disappear on
  // purpose, so only existing files that were rewritten count as changed.
  for (const auto& [path, bytes] : before) {
    if (!bytes) continue;
    bool renamed = std::any_of(s.texts.begin(), s.texts.end(),
                               [&](const Summary::Text& t) { return t.from == path; });
    if (!renamed && testing::FileIn(after, path) != bytes) changed.push_back(path);
  }
  std::vector<std::string> replaced = s.replaced;
  std::sort(replaced.begin(), replaced.end());
  EXPECT_EQ(changed, replaced);
  // Pins the list to the three planted files, so two empty lists cannot pass.
  EXPECT_EQ(replaced, (std::vector<std::string>{"MAIN/msgheade.002", "MAIN/pelkusr.dat",
                                                "pelkcfg.1"}));
}

}  // namespace
}  // namespace pelk
