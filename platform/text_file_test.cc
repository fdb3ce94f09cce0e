/*
 * Checks reading against a table of byte strings with expected lines and limits, each case written
 * to its own file. It also checks that writing ends every line with CR LF and leaves bytes above
 * 127 as they are.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

TEST(TextReaderTest, LineBreaksCtrlZAndLimits) {
  struct Case {
    std::string bytes;
    size_t limit;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 255, {}},
      {"one\r\ntwo\r\n", 255, {"one", "two"}},
      {"one\ntwo", 255, {"one", "two"}},
      {"one\r\n\r\n", 255, {"one", ""}},
      {"\r\n", 255, {""}},
      {"a\rb\r\n", 255, {"a", "b"}},
      {"one\r\ntwo\x1Athree\r\n", 255, {"one", "two"}},
      {"one\r\n\x1A", 255, {"one"}},
      {"abcdefgh\r\nij\r\n", 3, {"abc", "ij"}},
      {std::string(300, 'x') + "\r\ny", 255, {std::string(255, 'x'), "y"}},
  };
  // A fresh folder for each case, so no file is left over from the one before.
  for (const Case& c : cases) {
    testing::TempDir dir;
    testing::WriteText(dir / "t.txt", c.bytes);
    HostFileSystem fs(dir.path());
    auto f = fs.Open("t.txt", OpenMode::kRead);
    // The input is printed on failure to show which case broke.
    EXPECT_EQ(ReadAllLines(*f, c.limit), c.lines) << "input: " << c.bytes;
  }
}

TEST(TextWriterTest, EndsEveryLineWithCrLf) {
  testing::TempDir dir;
  HostFileSystem fs(dir.path());
  auto f = fs.Create("t.txt");
  TextWriter w(*f);
  w.WriteLine("first");
  w.WriteLine("");
  // Bytes above 127 must pass through the writer unchanged.
  w.WriteLine("\x86\x84\x94");
  w.Flush();
  f->Close();
  EXPECT_EQ(testing::ReadText(dir / "t.txt"), "first\r\n\r\n\x86\x84\x94\r\n");
}

}  // namespace
}  // namespace pelk
