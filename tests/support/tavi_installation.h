// Test support for PT2P: a TAVI installation in a temporary folder (the
// configuration file tavi.cfg, the main directory MAIN\ with users.dat,
// mtext.NN, message.NN and fildir), written from records the test fills
// in, and a run of the program on it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "formats/tavi_config.h"
#include "formats/tavi_file_entry.h"
#include "formats/tavi_message.h"
#include "formats/tavi_user.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk::testing {

struct TaviInstallation {
  TempDir dir;
  TaviConfig config;
  std::vector<TaviUserRecord> users;
  std::vector<std::vector<TaviMessage>> conferences;  // 0 to HighConference
  std::vector<std::string> texts;                      // mtext.NN contents
  std::vector<TaviFileEntry> files;

  TaviInstallation() {
    config.MainDir = "MAIN\\";
    config.BbsName = "Test";
  }

  std::string Main(const std::string& name) const { return dir / ("MAIN/" + name); }

  // Writes every file; conferences and texts are padded to HighConference.
  void Write() {
    MakeDir(dir / "MAIN");
    conferences.resize(config.HighConference + 1);
    texts.resize(config.HighConference + 1);
    auto cfg = config.Encode();
    WriteFile(dir / "tavi.cfg", {cfg.begin(), cfg.end()});
    WriteFile(Main("users.dat"), Concat(users));
    for (size_t c = 0; c < conferences.size(); ++c) {
      std::string nn = std::to_string(c + 100).substr(1);
      WriteFile(Main("message." + nn), Concat(conferences[c]));
      WriteText(Main("mtext." + nn), texts[c]);
    }
    WriteFile(Main("fildir"), Concat(files));
  }

  int Run(std::string& out, std::vector<std::string> args = {"PT2P", "tavi.cfg"}) {
    HostFileSystem fs(dir.path());
    return Run(fs, out, std::move(args));
  }
  int Run(FileSystem& fs, std::string& out,
          std::vector<std::string> args = {"PT2P", "tavi.cfg"}) {
    std::ostringstream stream;
    int code = RunProgram(args, fs, stream, [] { return std::unique_ptr<Console>(); });
    out = stream.str();
    return code;
  }

  // Every file under the folder with its size and contents, for "nothing
  // changed" checks.
  std::string Snapshot() const {
    std::string s;
    for (const std::string& sub : {std::string(""), std::string("MAIN/")}) {
      for (const std::string& name : ListDir(dir / sub)) {
        if (name == "MAIN") continue;
        auto bytes = ReadFile(dir / (sub + name));
        s += sub + name + " " + std::to_string(bytes.size()) + " " +
             std::string(bytes.begin(), bytes.end()) + "\n";
      }
    }
    return s;
  }

 private:
  template <typename Record>
  static std::vector<uint8_t> Concat(const std::vector<Record>& records) {
    std::vector<uint8_t> bytes;
    for (const auto& r : records) {
      auto e = r.Encode();
      bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
  }
};

}  // namespace pelk::testing
