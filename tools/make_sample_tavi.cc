// make_sample_tavi FOLDER [--large]: writes a sample TAVI installation
// (tavi.cfg and MAIN\) into FOLDER for PT2P to convert; --large writes one
// as big as TAVI allows.
#include <exception>
#include <iostream>

#include "platform/dos_error.h"
#include "tools/sample_tavi.h"
#include "tools/tool_args.h"

namespace {

constexpr const char* kProgram = "make_sample_tavi";
constexpr const char* kUsage = "make_sample_tavi FOLDER [--large]";

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk::tools;
  std::string folder;
  bool large = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (IsHelp(arg)) {
      std::cout << "Usage: " << kUsage << "\n"
                << "Writes a sample TAVI installation (tavi.cfg and MAIN/) into FOLDER, made\n"
                << "if missing, for pelkutls PT2P; --large writes one as big as TAVI allows.\n";
      return 0;
    }
    if (arg == "--large") {
      large = true;
    } else if (IsOption(arg)) {
      return Refuse(kProgram, "unknown option " + arg, kUsage);
    } else if (!folder.empty()) {
      return Refuse(kProgram, "one FOLDER only, not also " + arg, kUsage);
    } else {
      folder = arg;
    }
  }
  if (folder.empty()) return Refuse(kProgram, "no FOLDER given", kUsage);
  return pelk::tools::RunWriter(kProgram, [&] {
    pelk::sample::WriteInstallation(folder, large ? pelk::sample::kLarge : pelk::sample::kSmall);
  });
}
