// The dry run against the real run: a dry run changes nothing, and a real
// run with the same order then does exactly what the dry run said: the
// renames it listed and no other, the list lines it listed and no other,
// and as many pelkfil.dat records as it counted.
#include "reorder/reorder_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "formats/file_record.h"
#include "tests/support/program_run.h"

namespace pelk {
namespace {

using testing::RunBoard;
using testing::StateSnapshot;

// The lines of the dry run's output between `header` and the next line
// that does not start with two spaces, without those spaces.
std::vector<std::string> Section(const std::string& out, const std::string& header) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind(header, 0) == 0) {
      inside = true;
    } else if (inside && line.rfind("  ", 0) == 0) {
      lines.push_back(line.substr(2));
    } else {
      inside = false;
    }
  }
  return lines;
}

std::vector<std::string> Lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string text(bytes.begin(), bytes.end()), line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line.substr(0, line.find('\r')));
  return lines;
}

std::string HostPath(std::string dos) {
  std::replace(dos.begin(), dos.end(), '\\', '/');
  return dos;
}

bool Numbered(const std::string& path) {
  return path.rfind("MAIN/msg", 0) == 0 || path.rfind("MAIN/pelkfres.", 0) == 0 ||
         path.rfind("INFO/", 0) == 0;
}

TEST(DryRun, TheRealRunDoesWhatItSaid) {
  struct Case {
    const char* command;
    std::string order;
    const char* list;
    const char* changes_header;
  } cases[] = {
      {"PCORDER",
       "2\n0\n1\n23\n" +
           [] {
             std::string rest;
             for (int n = 3; n < 23; ++n) rest += std::to_string(n) + "\n";
             return rest;
           }(),
       "pelkbmsg.cfg", "Lines of pelkbmsg.cfg that change:"},
      {"PFORDER", "3\n1\n0\n2\n", "pelkfil.cfg", "Areas of pelkfil.cfg that change number:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    RunBoard board(24, 4);
    testing::WriteText(board / "order.txt", c.order);
    const StateSnapshot before = board.States();

    auto dry = board.Run({c.command, "--order", "order.txt", "--dry-run"});
    ASSERT_EQ(dry.code, 0) << dry.out << dry.err;
    EXPECT_EQ(testing::StateDiff(before, board.States()), "");
    auto real = board.Run({c.command, "--order", "order.txt"});
    ASSERT_EQ(real.code, 0) << real.out << real.err;
    StateSnapshot after = board.States();

    // Renames: each listed file is found under its new name, and every
    // numbered file that is now under another name was listed.
    std::vector<std::string> renames = Section(dry.out, "Renames (old name -> new name):");
    EXPECT_FALSE(renames.empty());
    for (const std::string& r : renames) {
      size_t arrow = r.find(" -> ");
      ASSERT_NE(arrow, std::string::npos) << r;
      const std::string from = HostPath(r.substr(0, arrow)), to = HostPath(r.substr(arrow + 4));
      EXPECT_EQ(after[to].bytes, before.at(from).bytes) << r;
    }
    size_t moved = 0;
    for (const auto& [path, state] : before) {
      if (!Numbered(path)) continue;
      if (after.count(path) == 0 || after[path].bytes != state.bytes) ++moved;
    }
    EXPECT_EQ(moved, renames.size());

    // List lines.
    const auto old_lines = Lines(before.at(c.list).bytes);
    const auto new_lines = Lines(after[c.list].bytes);
    ASSERT_EQ(old_lines.size(), new_lines.size());
    std::vector<std::string> changes = Section(dry.out, c.changes_header);
    size_t differing = 0;
    for (size_t i = 0; i < old_lines.size(); ++i) differing += old_lines[i] != new_lines[i];
    EXPECT_EQ(changes.size(), differing);
    for (const std::string& change : changes) {
      if (std::string(c.command) == "PCORDER") {  // "N: before -> after"
        size_t line = std::stoul(change) - 1;
        EXPECT_EQ(change, std::to_string(line + 1) + ": " + old_lines.at(line) + " -> " +
                              new_lines.at(line));
      } else {  // "k -> n: line"
        size_t from = std::stoul(change), to = std::stoul(change.substr(change.find("-> ") + 3));
        EXPECT_EQ(change,
                  std::to_string(from) + " -> " + std::to_string(to) + ": " + old_lines.at(from));
        EXPECT_EQ(new_lines.at(to), old_lines.at(from));
      }
    }

    // Records: as many differ as the dry run counted, of all of them.
    const auto& old_db = before.at("MAIN/pelkfil.dat").bytes;
    const auto& new_db = after["MAIN/pelkfil.dat"].bytes;
    ASSERT_EQ(old_db.size(), new_db.size());
    size_t records = old_db.size() / FileRecord::kSize, renumbered = 0;
    for (size_t r = 0; r < records; ++r) {
      renumbered += !std::equal(old_db.begin() + r * FileRecord::kSize,
                                old_db.begin() + (r + 1) * FileRecord::kSize,
                                new_db.begin() + r * FileRecord::kSize);
    }
    EXPECT_GT(renumbered, 0u);
    EXPECT_NE(dry.out.find("Records of pelkfil.dat to renumber: " + std::to_string(renumbered) +
                           " of " + std::to_string(records) + "\n"),
              std::string::npos)
        << dry.out;
  }
}

// With the editor, the dry run takes the terminal for the edit, gives it
// back and changes nothing.
TEST(DryRun, WithTheEditorChangesNothing) {
  RunBoard board(24, 3);
  const StateSnapshot before = board.States();
  using testing::kDown;
  auto run = board.Run({"PFORDER", "--dry-run"},
                       testing::Keys({{testing::kSpace}, kDown, {testing::kEsc}}));
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.consoles_opened, 1);
  EXPECT_NE(run.out.find("  MAIN\\pelkfres.000 -> MAIN\\pelkfres.001\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  0 -> 1: File area 0\n  1 -> 0: File area 1\n"), std::string::npos);
  EXPECT_EQ(testing::StateDiff(before, board.States()), "");
}

}  // namespace
}  // namespace pelk
