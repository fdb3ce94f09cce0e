// The options of the two reorder commands: how they are read, and what a
// run with each of them does to the board (--list and --dry-run nothing at
// all; --order exactly what the editor does for the same order).
#include "reorder/reorder_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/text.h"
#include "formats/file_record.h"
#include "platform/dos_error.h"
#include "tests/support/program_run.h"

namespace pelk {
namespace {

namespace fs = std::filesystem;
using testing::kDown;
using testing::kEsc;
using testing::Keys;
using testing::kSpace;
using testing::ReadText;
using testing::RunBoard;
using testing::WriteText;

// Options may appear in any letter case and any position; words without "--", such as "x", "-v"
// and "junk", change nothing, and no case writes to the error stream.
TEST(ParseReorderOptions, AnyCaseAnyPositionOtherWordsIgnored) {
  struct Case {
    std::vector<std::string> words;
    bool list, dry_run;
    std::optional<std::string> order_file;
  } cases[] = {
      {{}, false, false, std::nullopt},
      {{"x", "-v", "--LIST"}, true, false, std::nullopt},
      {{"--Dry-Run", "junk", "--order", "-"}, false, true, "-"},
      {{"--ORDER", "My Order.txt", "--dry-run"}, false, true, "My Order.txt"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    ReorderOptions o = ParseReorderOptions(c.words, err);
    EXPECT_EQ(o.list, c.list);
    EXPECT_EQ(o.dry_run, c.dry_run);
    EXPECT_EQ(o.order_file, c.order_file);
    EXPECT_EQ(err.str(), "");
  }
}

// Each case gives the first line expected on the error stream; the full option list must follow
// it, and the parse must end with exit code 1.
TEST(ParseReorderOptions, RefusesUnknownOptionsAndAnOrderWithoutAFile) {
  struct Case {
    std::vector<std::string> words;
    std::string first_line;
  } cases[] = {
      {{"--dry-rn"}, "Unknown option \"--dry-rn\"."},
      {{"--list", "--"}, "Unknown option \"--\"."},
      {{"--order"}, "--order needs the name of a file (\"-\" for standard input)."},
      {{"--order", "--dry-run"}, "--order needs the name of a file (\"-\" for standard input)."},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    try {
      ParseReorderOptions(c.words, err);
      // Reached only if ParseReorderOptions returns instead of throwing.
      ADD_FAILURE() << c.first_line << ": accepted";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.exit_code(), 1);
    }
    // Only the text before the first newline is compared; the option list after it is checked by
    // the loop below.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), c.first_line);
    for (const char* option : {"--list", "--order FILE", "--dry-run"}) {
      EXPECT_NE(err.str().find(option), std::string::npos) << c.first_line;
    }
  }
}

// --list and --dry-run change nothing at all, not even the node start-up's
// files, yet every check still refuses as in a real run.
TEST(ReorderOptions, ARunThatChangesNothingStillRefuses) {
  // Each case spoils a fresh board and then runs a command that changes nothing; an empty `out`
  // matches any output, as for the misspelt option, whose refusal goes to standard error.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(RunBoard&)> spoil;
    int code;
    std::string out;  // the end of standard output
  } cases[] = {
      {"no configuration",
       {"PCORDER", "--list"},
       [](RunBoard& b) { fs::remove(b / "pelkcfg.1"); },
       2,
       "Please configure PELK with command \"PELK PCFG\".\n"},
      {"no area list",
       {"PCORDER", "--dry-run", "--order", "-"},
       [](RunBoard& b) { fs::remove(b / "pelkfil.cfg"); },
       68,
       "Can't find PELKFIL.CFG!\n"},
      {"too many file entries for the index",
       {"PFORDER", "--list"},
       [](RunBoard& b) { fs::resize_file(b / "MAIN/pelkfil.dat", 65536 * 149); },
       69,
       "more than the file-area index can hold (65535)!\n"},
      {"23 conferences",
       {"pcorder", "--LIST"},
       [](RunBoard& b) { b.ChangeConfig([](ConfigRecord& c) { c.HighConference = 22; }); },
       99,
       "You must have at least 24 conferences!\n"},
      {"1001 conferences",
       {"PCORDER", "--list"},
       [](RunBoard& b) { b.ChangeConfig([](ConfigRecord& c) { c.HighConference = 1000; }); },
       98,
       "You can't have more than 1000 conferences!\n"},
      {"no file areas",
       {"PFORDER", "--dry-run"},
       [](RunBoard& b) { WriteText(b / "pelkfil.cfg", ""); },
       78,
       "No file areas...\n"},
      {"a leftover temporary name",
       {"PFORDER", "--list"},
       [](RunBoard& b) { WriteText(b / "MAIN/____fres.001", "old"); },
       5,
       "Runtime error 005: rename MAIN\\pelkfres.001: access denied (to MAIN\\____fres.001: "
       "the name is taken)\n"},
      {"a misspelt option", {"PFORDER", "--dryrun"}, [](RunBoard&) {}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunBoard board;
    c.spoil(board);
    auto before = board.States();
    // Every run is given an Esc key and "0\n" on standard input, which the "-" case would read as
    // its order; consoles_opened then shows that no case took the terminal.
    auto run = board.Run(c.args, {kEsc}, "0\n");
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    // Keeps the substr below from starting before the beginning of the output.
    ASSERT_GE(run.out.size(), c.out.size());
    EXPECT_EQ(run.out.substr(run.out.size() - c.out.size()), c.out);
    EXPECT_EQ(run.consoles_opened, 0);
    // No file of the board may be created, changed or removed, even though the command fails
    // part-way through its checks.
    EXPECT_EQ(testing::StateDiff(before, board.States()), "");
  }
}

TEST(ReorderOptions, ListShowsTheItemsAsTheEditorDoes) {
  RunBoard board(24, 3);
  // Overwrites the area list with two CRLF lines: "Files" and a name with CP437 bytes followed by
  // 80 x's.
  WriteText(board / "pelkfil.cfg", "Files\r\nK\x84ytt\x84j\x84t " + std::string(80, 'x') + "\r\n");
  auto before = board.States();

  auto conferences = board.Run({"PCORDER", "--list"});
  auto areas = board.Run({"PFORDER", "--list"});

  std::string expected;
  for (int n = 0; n < 24; ++n) expected += IntToStr(n) + " Conference " + IntToStr(n) + "\n";
  EXPECT_EQ(conferences.code, 0);
  EXPECT_EQ(conferences.out, expected);
  EXPECT_EQ(areas.code, 0);
  // The name is printed in UTF-8, and only 68 of the 80 x's appear, so --list shortens a long area
  // name.
  EXPECT_EQ(areas.out, "0 Files\n1 Käyttäjät " + std::string(68, 'x') + "\n");
  EXPECT_EQ(conferences.consoles_opened + areas.consoles_opened, 0);
  EXPECT_EQ(testing::StateDiff(before, board.States()), "");
}

// The same order given on the editor and in an order file (or on standard
// input) gives the same files, byte for byte, and the same output.
TEST(ReorderOptions, AnOrderFileDoesWhatTheEditorDoes) {
  // Each case gives one order twice: as editor keys and as the text of an order file.
  struct Case {
    std::string command;
    std::vector<uint8_t> keys;
    std::string order;
    const char* list;
  } cases[] = {
      // Conference 0 dragged three places down.
      {"PCORDER", Keys({{kSpace}, kDown, kDown, kDown, {kEsc}}),
       "# new order\r\n1\r\n2\r\n3\r\n0\r\n" +
           [] {
             // Numbers 4 to 23 stay in place; they end in LF while the lines before them end in
             // CRLF, so mixed line ends must be accepted.
             std::string rest;
             for (int n = 4; n < 24; ++n) rest += IntToStr(n) + "\n";
             return rest;
           }(),
       "pelkbmsg.cfg"},
      // Area 0 dragged two places down.
      {"PFORDER", Keys({{kSpace}, kDown, kDown, {kEsc}}), "\n  1\n2 \n\n0\n3\n", "pelkfil.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Three identical boards: one edited by keys, one given order.txt, one given the same text on
    // standard input.
    RunBoard edited(24, 4), scripted(24, 4), piped(24, 4);
    WriteText(scripted / "order.txt", c.order);

    auto by_editor = edited.Run({c.command}, c.keys);
    auto by_file = scripted.Run({c.command, "--order", "order.txt"});
    // The upper-case "--ORDER" checks letter case in a real run as well.
    auto by_input = piped.Run({c.command, "--ORDER", "-"}, {}, c.order);

    ASSERT_EQ(by_editor.code, 0) << by_editor.out;
    // Makes sure the edit really changed the list compared with a fresh board, so the comparisons
    // below cannot pass vacuously.
    ASSERT_NE(ReadText(edited / c.list), ReadText(RunBoard(24, 4) / c.list));
    EXPECT_EQ(by_file.code, 0) << by_file.err;
    EXPECT_EQ(by_input.code, 0) << by_input.err;
    EXPECT_EQ(by_file.consoles_opened + by_input.consoles_opened, 0);
    EXPECT_EQ(by_file.out, by_editor.out);
    EXPECT_EQ(by_input.out, by_editor.out);
    // order.txt is removed so that the scripted board holds exactly the files of the edited board.
    fs::remove(scripted / "order.txt");
    auto expected = testing::TakeStates(edited.dir.path());
    for (auto* board : {&scripted, &piped}) {
      auto got = testing::TakeStates(board->dir.path());
      // Same number of files, and every file of the edited board must have the same bytes on the
      // other two boards.
      ASSERT_EQ(got.size(), expected.size());
      for (const auto& [name, state] : expected) {
        EXPECT_EQ(got[name].bytes, state.bytes) << name;
      }
    }
  }
}

// An order that is not every number once is refused on standard error,
// naming the line, with exit code 1; the reorder's files stay as they were.
// An order file that cannot be read, or whose lines are not numbers given
// once each, is refused before anything else happens.
TEST(ReorderOptions, BadOrderFilesAreRefused) {
  struct Case {
    const char* command;
    std::string order;
    std::string err;
    // True when the order file alone shows the fault, so the refusal comes before the node
    // start-up; the last three cases need the board's item count and are refused after it.
    bool before_start_up;
  } cases[] = {
      {"PFORDER", "0\n1\nzwei\n", "order.txt line 3: \"zwei\" is not a number.", true},
      {"PFORDER", "2\n# comment\n-1\n", "order.txt line 3: \"-1\" is not a number.", true},
      {"PCORDER", "5\n\n7\n5\n", "order.txt line 4: 5 is given twice (first on line 1).", true},
      {"PFORDER", "0\n1\n2\n3\n",
       "order.txt line 4: 3 is not a file area number (they are 0 to 2).", false},
      {"PFORDER", "2\n0\n",
       "order.txt: file area 1 is missing; every number from 0 to 2 must be "
       "given once.",
       false},
      {"PCORDER", "",
       "order.txt: conferences 0, 1, 2, 3, 4 and 19 more are missing; every "
       "number from 0 to 23 must be given once.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    RunBoard board;
    WriteText(board / "order.txt", c.order);
    auto before = board.States();
    auto run = board.Run({c.command, "--order", "order.txt"});
    EXPECT_EQ(run.code, 1);
    // Every refusal is the parser's or checker's message followed by " Nothing was reordered."
    EXPECT_EQ(run.err, c.err + " Nothing was reordered.\n");
    // Neither renaming nor updating output appears, so no step of the update began.
    EXPECT_EQ(run.out.find("Renaming"), std::string::npos);
    EXPECT_EQ(run.out.find("Updating"), std::string::npos);
    auto after = board.States();
    // For refusals after the start-up, the files the start-up writes are dropped from the later
    // snapshot; every other file must be unchanged.
    if (!c.before_start_up) {
      // Only the node start-up's own files are new.
      for (const char* name :
           {"pelknode", "pelkevt", "pelkstat.1", "MAIN/sysnote", "MAIN/pelkfil.idx"}) {
        after.erase(name);
      }
    }
    EXPECT_EQ(testing::StateDiff(before, after), "");
  }
  // A missing order file is refused with the file system's error text and changes no file at all,
  // not even the start-up's files.
  RunBoard board;
  auto before = board.States();
  auto run = board.Run({"PCORDER", "--order", "no-such-order.txt"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "Cannot read the order file no-such-order.txt: file not found. Nothing "
            "was reordered.\n");
  EXPECT_EQ(testing::StateDiff(before, board.States()), "");
}

}  // namespace
}  // namespace pelk
