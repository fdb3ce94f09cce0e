// Test support: CHECK as the oracle of the other commands' tests. Runs
// `pelkutls CHECK suffix` in-process on a board in a host folder and hands
// back its findings, one line each ("MAIN\msgusr.007: problem: ..."),
// without the summary line: "" when the board checks clean, so that
// EXPECT_EQ(CheckBoard(dir.path()), "") shows every finding when it fails.
#pragma once

#include <string>

namespace pelk::testing {

std::string CheckBoard(const std::string& host_dir, const std::string& suffix = "1");

}  // namespace pelk::testing
