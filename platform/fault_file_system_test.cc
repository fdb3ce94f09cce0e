/*
 * Checks the failure injector on a real host folder. A three-call write (create, write, close) is
 * failed at each chosen step with the fitting or chosen DOS error, and the test looks at the bytes
 * left behind and the log of counted operations. It also shows that TryOpen turns only errors 2, 3
 * and 5 into a missing file.
 */
#include "platform/fault_file_system.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk {
namespace {

// Writes "abcdef" through three operations: create, write, close.
void WriteSample(FileSystem& fs) {
  auto f = fs.Create("out.dat");
  f->Write(std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'});
  f->Close();
}

TEST(FaultFileSystemTest, CountsOperationsAndFailsTheChosenOneWithAFittingError) {
  struct Case {
    long k;
    int code;
    const char* left;  // contents of out.dat afterwards, "-" for none
  };
  // k=2 leaves "abc", half of six bytes; k=3 fails the close after the wrapped file is closed, so
  // all six remain; k=4 lies past the three operations, so nothing fails.
  const Case cases[] = {{1, kAccessDenied, "-"}, {2, kWriteFault, "abc"},
                        {3, kWriteFault, "abcdef"}, {4, 0, "abcdef"}};
  for (const Case& c : cases) {
    testing::TempDir dir;
    HostFileSystem host(dir.path());
    FaultFileSystem fs(host);
    fs.FailAt(c.k);
    int code = 0;
    try {
      WriteSample(fs);
    } catch (const DosError& e) {
      code = e.code();
    }
    EXPECT_EQ(code, c.code) << "k=" << c.k;
    // The run stops at the failing operation, so the count is k, but never more than the three
    // calls WriteSample makes.
    EXPECT_EQ(fs.operations(), std::min(c.k, 3L)) << "k=" << c.k;
    std::string left = testing::FileExists(dir / "out.dat")
                           ? testing::ReadText(dir / "out.dat")
                           : "-";
    EXPECT_EQ(left, c.left) << "k=" << c.k;
  }
}

TEST(FaultFileSystemTest, AChosenErrorNumberWinsAndTheLogNamesEachOperation) {
  testing::TempDir dir;
  HostFileSystem host(dir.path());
  FaultFileSystem fs(host);
  fs.set_logging(true);
  fs.FailAt(2, kAccessDenied);
  try {
    WriteSample(fs);
    FAIL();
  } catch (const DosError& e) {
    EXPECT_EQ(e.code(), kAccessDenied);
  }
  // The throw leaves WriteSample before its Close, so only two operations are logged.
  EXPECT_EQ(fs.log(), (std::vector<std::string>{"1 create out.dat", "2 write out.dat"}));
}

TEST(FaultFileSystemTest, TryOpenTakesOnlyMissingOrDeniedFilesForAbsent) {
  testing::TempDir dir;
  testing::WriteText(dir / "shared.dat", "other nodes' records");
  HostFileSystem host(dir.path());
  FaultFileSystem fs(host);
  for (int code : {kFileNotFound, kPathNotFound, kAccessDenied}) {
    // Failing the next operation makes the open inside TryOpen fail with exactly this number.
    fs.FailAt(fs.operations() + 1, code);
    EXPECT_EQ(fs.TryOpen("shared.dat", OpenMode::kReadWrite), nullptr) << code;
  }
  for (int code : {kTooManyOpenFiles, kReadPastEnd}) {
    fs.FailAt(fs.operations() + 1, code);
    try {
      fs.TryOpen("shared.dat", OpenMode::kReadWrite);
      FAIL() << "error " << code << " must not pass for a missing file";
    } catch (const DosError& e) {
      EXPECT_EQ(e.code(), code);
    }
  }
  // FailAt(0) turns injection off, and the existing file then opens.
  fs.FailAt(0);
  EXPECT_NE(fs.TryOpen("shared.dat", OpenMode::kReadWrite), nullptr);
}

}  // namespace
}  // namespace pelk
