// Developer helper: runs the list editor on the real terminal and prints the
// resulting NewPosition on standard output, one line "NewPosition: p0 p1 ...".
//
//   dragdemo [--conference] [COUNT | FILE]
//
// COUNT generated items (default 30) or the lines of FILE (host path, code
// page 437, as the file-area list is read). The rows begin at column 1 with
// a field of 79 characters, or with --conference at column 5 with 20.
// Standard output may be redirected: the editor draws on /dev/tty.
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "common/keyboard.h"
#include "common/terminal_console.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "platform/text_file.h"
#include "reorder/drag_list.h"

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

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  pelk::KeyboardService keyboard;
  bool conference = false;
  std::string source = "30";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--conference") {
      conference = true;
    } else {
      source = arg;
    }
  }
  try {
    std::vector<std::string> items =
        IsNumber(source) ? GeneratedItems(std::stoi(source)) : FileItems(source);
    std::cout << "Items: " << items.size() << std::endl;
    std::vector<uint16_t> positions;
    {
      auto console = pelk::OpenTerminalConsole(std::cout);
      positions = conference ? pelk::RunDragList(items, 5, 20, 1000, *console)
                             : pelk::RunDragList(items, 1, 79, 401, *console);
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
