// The commands that change a board, run as a sysop runs them on a board
// PT2P converted and the node start-up started: each leaves a board that
// CHECK finds whole, and did what it was asked to (so that a command that
// did nothing cannot pass).
#include <gtest/gtest.h>

#include <string>

#include "formats/config_record.h"
#include "tests/support/board_check.h"
#include "tests/support/tavi_installation.h"

namespace pelk::testing {
namespace {

constexpr int kHighConference = 25;  // PCORDER needs 24 conferences or more
constexpr int kHighFileArea = 3;

// The small installation grown to 26 conferences and four file areas with
// a file in each of the new ones, converted and started once, with the
// BBS's conference list beside it.
class ConvertedBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeSmallInstallation(t_);
    t_.config.HighConference = kHighConference;
    t_.config.HighFileArea = kHighFileArea;
    for (int c = 2; c <= kHighConference; ++c) {
      t_.config.ConferenceNames[c] = "Conference " + std::to_string(c);
    }
    for (int a = 1; a <= kHighFileArea; ++a) {
      t_.config.FileAreaNames[a] = "Area " + std::to_string(a);
    }
    // Entries of kind 0, whose area numbers follow PFORDER. (An entry of
    // kind 2 keeps its number, so that a reorder may leave it in another
    // area's run, which CHECK rightly reports.)
    for (auto& f : t_.files) f.Flag138 = 1;
    for (int16_t a = 2; a <= kHighFileArea; ++a) {
      TaviFileEntry f = t_.files[0];
      f.Path = "c:\\files\\area" + std::to_string(a) + ".zip";
      f.AreaNumber = a;
      t_.files.push_back(f);
    }
    t_.Write();
    ASSERT_EQ(Run({"PT2P", "tavi.cfg"}), 0) << out_;
    ASSERT_EQ(Run({"1"}), 0) << out_;
    // The BBS's own conference list, which the conversion does not write.
    std::string list = "Head 1\r\nHead 2\r\nHead 3\r\n";
    for (int c = 0; c <= kHighConference; ++c) {
      list += "; conference " + std::to_string(c) + "\r\nCONF " + std::to_string(c) +
              " rest\r\nFurther " + std::to_string(c) + "\r\n";
    }
    WriteText(t_.dir / "pelkbmsg.cfg", list);
    ASSERT_EQ(CheckBoard(t_.dir.path()), "") << "the converted board before the command";
  }

  int Run(std::vector<std::string> args) { return t_.Run(out_, std::move(args)); }

  // An order file in the current folder: the last item first, and so on.
  void WriteReversedOrder(int last) {
    std::string order;
    for (int n = last; n >= 0; --n) order += std::to_string(n) + "\n";
    WriteText(t_.dir / "order.txt", order);
  }

  TaviInstallation t_;
  std::string out_;
};

TEST_F(ConvertedBoard, PcorderReversingTheConferencesChecksClean) {
  const Bytes first = ReadFile(t_.Main("msgusr.000"));
  const Bytes texts = ReadFile(t_.Main("msgtext.000"));
  WriteReversedOrder(kHighConference);
  ASSERT_EQ(Run({"PCORDER", "--order", "order.txt"}), 0) << out_ << t_.err;
  EXPECT_EQ(ReadFile(t_.Main("msgusr.025")), first);
  EXPECT_EQ(ReadFile(t_.Main("msgtext.025")), texts);
  EXPECT_NE(ReadText(t_.dir / "pelkbmsg.cfg").find("; conference 0\r\nCONF 025 rest\r\n"),
            std::string::npos);
  EXPECT_EQ(CheckBoard(t_.dir.path()), "");
}

TEST_F(ConvertedBoard, PforderReversingTheAreasChecksClean) {
  WriteReversedOrder(kHighFileArea);
  ASSERT_EQ(Run({"PFORDER", "--order", "order.txt"}), 0) << out_ << t_.err;
  EXPECT_EQ(ReadText(t_.dir / "pelkfil.cfg"), "Area 3\r\nArea 2\r\nArea 1\r\nUploads\r\n");
  EXPECT_EQ(CheckBoard(t_.dir.path()), "");
}

TEST_F(ConvertedBoard, PupdateOfAnOlderConfigurationChecksClean) {
  // The configuration as the layout before step H's (its last group cut).
  Bytes config = ReadFile(t_.dir / "pelkcfg.1");
  ASSERT_EQ(config.size(), ConfigRecord::kSize);
  config.resize(1825);
  WriteFile(t_.dir / "pelkcfg.1", config);
  EXPECT_NE(CheckBoard(t_.dir.path()).find("PUPDATE H"), std::string::npos);

  ASSERT_EQ(Run({"PUPDATE", "H"}), 0) << out_ << t_.err;
  EXPECT_EQ(ReadFile(t_.dir / "pelkcfg.1").size(), ConfigRecord::kSize);
  ASSERT_EQ(Run({"1"}), 0) << out_ << t_.err;
  EXPECT_EQ(CheckBoard(t_.dir.path()), "");
}

}  // namespace
}  // namespace pelk::testing
