// Developer helper: runs the list editor on the real terminal and prints the
// resulting NewPosition on standard output, one line "NewPosition: p0 p1 ...".
//
//   dragdemo [--conference] [COUNT | FILE]
//
// COUNT generated items (default 30) or the lines of FILE (host path, code
// page 437, as the file-area list is read). The rows begin at column 1 with
// a field of 79 characters, or with --conference at column 5 with 20.
// Standard output may be redirected: the editor draws on /dev/tty.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "common/terminal_console.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "platform/text_file.h"
#include "reorder/drag_list.h"
#include "tools/tool_args.h"

namespace {

// "Item NN K\x84ytt\x84j\x84t": the a-umlauts are code page 437 bytes.
std::vector<std::string> GeneratedItems(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(100 + i).substr(1);
    items.push_back("Item " + number + " K\x84ytt\x84j\x84t");
  }
  return items;
}

std::vector<std::string> FileItems(const std::string& path) {
  pelk::HostFileSystem fs(".");
  auto file = fs.Open(path, pelk::OpenMode::kRead);
  return pelk::ReadAllLines(*file, 78);
}

constexpr const char* kProgram = "dragdemo";
constexpr const char* kUsage = "dragdemo [--conference] [COUNT | FILE]";

bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk::tools;
  bool conference = false;
  std::string source = "30";
  bool source_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (IsHelp(arg)) {
      std::cout << "Usage: " << kUsage << "\n"
                << "Runs the list editor on the terminal with COUNT generated items (default\n"
                << "30) or the lines of FILE, and prints the resulting NewPosition. With\n"
                << "--conference the rows look as PCORDER draws them (at most 1000 items),\n"
                << "else as PFORDER does (at most 401).\n";
      return 0;
    }
    if (arg == "--conference") {
      conference = true;
    } else if (IsOption(arg)) {
      return Refuse(kProgram, "unknown option " + arg, kUsage);
    } else if (source_given) {
      return Refuse(kProgram, "one COUNT or FILE only, not also " + arg, kUsage);
    } else {
      source = arg;
      source_given = true;
    }
  }
  const int most = conference ? 1000 : 401;
  std::optional<int> count;
  if (IsDigits(source)) {
    count = ParseNumber(source, 1, most);
    if (!count) {
      return Refuse(kProgram, "COUNT must be a number from 1 to " + std::to_string(most) +
                                  ", not " + source,
                    kUsage);
    }
  }
  // The stop keys are held off only once the editor is about to run.
  pelk::KeyboardService keyboard;
  try {
    std::vector<std::string> items = count ? GeneratedItems(*count) : FileItems(source);
    std::cout << "Items: " << items.size() << std::endl;
    std::vector<uint16_t> positions;
    {
      auto console = pelk::OpenTerminalConsole(std::cout);
      positions = conference ? pelk::RunDragList(items, 5, 20, most, *console)
                             : pelk::RunDragList(items, 1, 79, most, *console);
    }
    std::cout << "NewPosition:";
    for (size_t j = 0; j < items.size(); ++j) std::cout << ' ' << positions[j];
    std::cout << std::endl;
    return 0;
  } catch (const pelk::DosError& e) {
    std::cout << e.Report() << std::endl;
    return e.code();
  } catch (const pelk::ProgramExit& e) {
    return e.exit_code();
  }
}
