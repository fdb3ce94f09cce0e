// Test support for the node start-up and the file-area index: a board in a
// TempDir (configuration pelkcfg.N, pelkfil.cfg, pelkfil.dat under MAIN\,
// the node status file under NODES\) and a HostFileSystem on it with a
// fixed date. The rest of the board is there too, empty (no users, one
// conference without messages), so that a started board checks clean. Header-only, since it builds records with the core library.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/context.h"
#include "formats/file_record.h"
#include "platform/host_file_system.h"
#include "tests/support/temp_dir.h"

namespace pelk::testing {

// pelkfil.dat with one record per entry of `areas`, in that order.
inline std::vector<uint8_t> FileDatabase(const std::vector<uint16_t>& areas) {
  std::vector<uint8_t> bytes;
  bytes.reserve(areas.size() * FileRecord::kSize);
  for (size_t r = 0; r < areas.size(); ++r) {
    FileRecord record;
    record.FileName = "F" + std::to_string(r) + ".ZIP";
    record.AreaNumber = areas[r];
    record.Kind = static_cast<uint8_t>(r % 5);
    auto encoded = record.Encode();
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// pelkfil.cfg with `lines` area names.
inline std::string AreaList(size_t lines) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) text += "Area " + std::to_string(i) + "\r\n";
  return text;
}

inline Date MakeDate(int year, int month, int day) {
  return Date{year, month, day, DayOfWeek(year, month, day)};
}

class StartupBoard {
 public:
  StartupBoard() : fs(dir.path()) {
    MakeDir(dir / "MAIN");
    MakeDir(dir / "NODES");
    config = ConfigRecord::Initial();
    config.MainDir = "MAIN\\";
    config.NodeDir = "NODES\\";
    config.NodeCount = 3;
    config.NodeNumber = 2;
    fs.SetToday(MakeDate(1992, 1, 1));
    WriteText(dir / "pelkfil.cfg", AreaList(2));
    WriteFile(dir / "MAIN/pelkfil.dat", FileDatabase({0, 1, 1}));
    for (const char* name : {"pelkusr.dat", "pelkusr.idx", "msgtext.000", "msgheade.000"}) {
      WriteFile(dir / (std::string("MAIN/") + name), {});
    }
    WriteFile(dir / "MAIN/msgusr.000", std::vector<uint8_t>(24));
  }

  void SaveConfigAs(const std::string& suffix) {
    SaveConfig(fs, "pelkcfg." + suffix, config);
  }

  // A context for calling a start-up step directly.
  Context MakeContext(uint8_t command_state) {
    Context ctx(fs, out, {});
    ctx.config = config;
    ctx.CommandState = command_state;
    return ctx;
  }

  TempDir dir;
  HostFileSystem fs;
  ConfigRecord config;
  std::ostringstream out;
};

}  // namespace pelk::testing
