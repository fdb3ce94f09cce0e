// make_pelk_board FOLDER [--configs]: writes the largest PELK board (401
// file areas, 65,535 file records, 1000 conferences) into FOLDER for the
// reorders and the node start-up; --configs writes instead 500 node
// configuration files of the layout PUPDATE's step H starts from.
#include <cstring>
#include <exception>
#include <iostream>

#include "platform/dos_error.h"
#include "tools/pelk_board.h"
#include "tools/tool_args.h"

int main(int argc, char** argv) {
  bool configs = argc == 3 && std::strcmp(argv[2], "--configs") == 0;
  if ((argc != 2 && !configs) || argv[1][0] == '-') {
    std::cerr << "Usage: make_pelk_board FOLDER [--configs]\n";
    return 1;
  }
  return pelk::tools::RunWriter("make_pelk_board", [&] {
    if (configs) {
      pelk::sample::WriteConfigFiles(argv[1]);
    } else {
      pelk::sample::WriteLargeBoard(argv[1]);
    }
  });
}
