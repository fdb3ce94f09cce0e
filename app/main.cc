// pelkutls: the maintenance utility of the PELK bulletin-board system.
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/startup.h"
#include "common/board_lock.h"
#include "common/keyboard.h"
#include "common/terminal_console.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "platform/paced_output.h"

int main(int argc, char** argv) {
  // First of all: from here on the stop keys cannot end the program; the
  // destructor puts them back however main is left.
  pelk::KeyboardService keyboard;
  // Into a file or a pipe, progress marks go out ten times a second rather
  // than one write each; a terminal still shows every mark at once.
  pelk::PacedStandardOutput paced_output(std::chrono::milliseconds(100));
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto fs = pelk::HostFileSystem::FromEnvironment(std::cerr);
    pelk::ConsoleOpener open_console = [] { return pelk::OpenTerminalConsole(std::cout); };
    return pelk::RunProgram(args, *fs, std::cout, open_console, std::cerr, &std::cin,
                            pelk::LockWaitSeconds(std::getenv("PELK_LOCK_WAIT")));
  } catch (const pelk::DosError& e) {
    std::cout << e.Report() << std::endl;
    return e.code();
  } catch (const pelk::ProgramExit& e) {
    std::cout.flush();
    return e.exit_code();
  } catch (const std::exception& e) {
    std::cout << "Internal error: " << e.what() << std::endl;
    return 255;
  }
}
