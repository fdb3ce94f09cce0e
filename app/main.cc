// pelkutls: the maintenance utility of the PELK bulletin-board system.
#include <iostream>

#include "app/startup.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto fs = pelk::HostFileSystem::FromEnvironment();
  pelk::ConsoleOpener no_console = []() -> std::unique_ptr<pelk::Console> {
    std::cout << "The list editor is not available in this build yet.\n";
    throw pelk::ProgramExit(3);
  };
  return pelk::RunProgram(args, *fs, std::cout, no_console);
}
