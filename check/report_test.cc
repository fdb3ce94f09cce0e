// How findings are written: at most ten of one kind per file, then how many
// more; the summary counts them all; JSON strings escape every character
// that is not printable ASCII as its Unicode character.
#include "check/report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pelk {
namespace {

void Fill(CheckReport& report) {
  for (int i = 0; i < 13; ++i) report.Problem("MAIN\\msgheade.003", "p" + std::to_string(i));
  report.Note("MAIN\\msgheade.003", "n");
  report.EndFile("MAIN\\msgheade.003");
  report.Problem("pelkfil.cfg", "missing");
  report.CountFile();
  report.CountFile();
  // Findings of a file after its end: still at most ten, the rest counted
  // at the end of the run.
  for (int i = 0; i < 2; ++i) report.Problem("MAIN\\msgheade.003", "late");
  report.Finish();
}

TEST(CheckReportTest, AtMostTenOfAKindPerFileThenHowManyMore) {
  std::ostringstream text;
  CheckReport report(text, CheckReport::Format::kText);
  Fill(report);
  std::string expected;
  for (int i = 0; i < 10; ++i)
    expected += "MAIN\\msgheade.003: problem: p" + std::to_string(i) + "\n";
  expected +=
      "MAIN\\msgheade.003: note: n\n"
      "MAIN\\msgheade.003: problem: 3 more\n"
      "pelkfil.cfg: problem: missing\n"
      "MAIN\\msgheade.003: problem: 2 more\n"
      "problems: 16, notes: 1, files checked: 2\n";
  EXPECT_EQ(text.str(), expected);
  EXPECT_EQ(report.problems(), 16u);
  EXPECT_EQ(report.notes(), 1u);

  std::ostringstream json;
  CheckReport json_report(json, CheckReport::Format::kJson);
  Fill(json_report);
  const std::string out = json.str();
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "{\"file\":\"MAIN\\\\msgheade.003\",\"kind\":\"problem\",\"what\":\"p0\"}\n");
  EXPECT_NE(out.find("{\"file\":\"MAIN\\\\msgheade.003\",\"kind\":\"problem\",\"more\":3}\n"),
            std::string::npos);
  EXPECT_EQ(out.substr(out.rfind('{')),
            "{\"kind\":\"summary\",\"problems\":16,\"notes\":1,\"files\":2}\n");
}

TEST(CheckReportTest, JsonStrings) {
  struct {
    std::string text, json;
  } cases[] = {
      {"MAIN\\pelkusr.dat", "\"MAIN\\\\pelkusr.dat\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\x84\x94\x8F\xE1",
       "\"\\u00e4\\u00f6\\u00c5\\u00df\""},  // a-umlaut, o-umlaut, A-ring, sharp s
      {std::string("\t\n\0", 3), "\"\\u0009\\u000a\\u0000\""},
      {"\xC9\x7F", "\"\\u2554\\u2302\""},  // a box corner, the house sign
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

}  // namespace
}  // namespace pelk
