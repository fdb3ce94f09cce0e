// make_sample_tavi FOLDER [--large]: writes a sample TAVI installation
// (tavi.cfg and MAIN\) into FOLDER for PT2P to convert; --large writes one
// as big as TAVI allows.
#include <cstring>
#include <iostream>

#include "platform/dos_error.h"
#include "tools/sample_tavi.h"

int main(int argc, char** argv) {
  bool large = argc == 3 && std::strcmp(argv[2], "--large") == 0;
  if (argc != 2 && !large) {
    std::cerr << "Usage: make_sample_tavi FOLDER [--large]\n";
    return 1;
  }
  try {
    pelk::sample::WriteInstallation(argv[1], large ? pelk::sample::kLarge
                                                   : pelk::sample::kSmall);
  } catch (const pelk::DosError& e) {
    std::cerr << e.Report() << "\n";
    return e.code();
  }
  return 0;
}
