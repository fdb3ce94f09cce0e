// Test support for the reliability tests: the small boards that the fault
// sweeps and the hostile-input runs start from. Header-only, since it builds
// records with the core library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/text.h"
#include "formats/file_record.h"
#include "formats/daily_stats.h"
#include "platform/host_file_system.h"
#include "tests/support/startup_board.h"
#include "tests/support/tavi_installation.h"

namespace pelk::testing {

// Bytes without a zero byte, different for each seed.
inline std::vector<uint8_t> Pattern(size_t size, int seed) {
  std::vector<uint8_t> b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(1 + (i * 7 + seed) % 250);
  return b;
}

// pelkcfg.2 of the start-up board, with the node files present and out of
// date: pelknode. too long, the statistics due for a shift, the index of the
// wrong size.
inline void BuildStartupBoard(const std::string& dir) {
  HostFileSystem fs(dir);
  std::filesystem::create_directory(dir + "/MAIN");
  std::filesystem::create_directory(dir + "/NODES");
  ConfigRecord config = ConfigRecord::Initial();
  config.MainDir = "MAIN\\";
  config.NodeDir = "NODES\\";
  config.NodeCount = 3;
  config.NodeNumber = 2;
  SaveConfig(fs, "pelkcfg.2", config);
  WriteText(dir + "/pelkfil.cfg", AreaList(3));
  WriteFile(dir + "/MAIN/pelkfil.dat", FileDatabase({0, 2, 1, 1, 2}));
  WriteFile(dir + "/MAIN/pelkfil.idx", Pattern(10, 3));
  WriteFile(dir + "/NODES/pelknode", Pattern(5 * 49, 4));
  WriteFile(dir + "/pelkevt", Pattern(1746, 5));
  std::vector<uint8_t> stats = Pattern(7 * DailyStatsRecord::kSize, 6);
  stats[0] = 1;  // last advanced on a Monday
  WriteFile(dir + "/pelkstat.2", stats);
  WriteText(dir + "/MAIN/sysnote", "Note\r\n");
}

inline TaviUserRecord TaviUser(const std::string& name, int16_t pointer0) {
  TaviUserRecord u;
  u.Name = name;
  for (auto& e : u.Conferences) e = {-1, 0};
  u.Conferences[0] = {pointer0, 1};
  return u;
}

inline TaviMessage TaviMsg(int16_t number, int16_t from, int16_t to) {
  TaviMessage m;
  m.Number = number;
  m.Sender = from;
  m.Addressee = to;
  m.Subject = "Subject " + std::to_string(number);
  m.TextLen = 5;
  return m;
}

// Two conferences, three users, messages with a gap, two file entries, and
// a pelkcfg.1 and pelkfil.cfg of an earlier installation in the way.
inline void BuildTaviBoard(TaviInstallation& t) {
  t.config.HighConference = 1;
  t.config.HighFileArea = 1;
  t.config.ConferenceNames[0] = "General";
  t.config.ConferenceNames[1] = "Second";
  t.config.FileAreaNames[0] = "Uploads";
  t.config.FileAreaNames[1] = "Games";
  t.users = {TaviUser("Anna", 3), TaviUser("Bo", 0), TaviUser("Cy", -2)};
  t.conferences = {{TaviMsg(3, 0, 1), TaviMsg(5, -1, 2)}, {TaviMsg(1, 2, -1)}};
  t.texts = {"Hello and welcome", "Second text"};
  TaviFileEntry f;
  f.Used = 1;
  f.Path = "c:\\files\\a.zip";
  f.Description = "A";
  f.AreaNumber = 0;
  f.UserNumber = 1;
  TaviFileEntry g = f;
  g.Path = "b.zip";
  g.AreaNumber = 1;
  t.files = {f, g};
  t.Write();
  WriteFile(t.dir / "pelkcfg.1", Pattern(ConfigRecord::kSize, 7));
  WriteText(t.dir / "pelkfil.cfg", "Old area\r\n");
}

// A reorder board: pelkcfg.1 (MAIN\, INFO\, one node), `conferences`
// conferences with msgusr.NNN, msgtext.NNN "text n", msgheade.NNN "heade n"
// and, for even n, INFO\areainfo.NNN; pelkbmsg.cfg with two lines per
// conference; `areas` file areas with pelkfres.NNN, fileinfo.NNN and three
// records each (kinds 0, 2 and 4) in pelkfil.dat. Every per-conference and
// per-area file holds a text of its own.
inline void BuildReorderBoard(const std::string& dir, int conferences, int areas) {
  std::filesystem::create_directories(dir + "/MAIN");
  std::filesystem::create_directories(dir + "/INFO");
  HostFileSystem fs(dir);
  ConfigRecord config = ConfigRecord::Initial();
  config.MainDir = "MAIN\\";
  config.InfoDir = "INFO\\";
  config.HighConference = static_cast<uint16_t>(conferences - 1);
  config.NodeCount = 1;
  config.NodeNumber = 1;
  SaveConfig(fs, "pelkcfg.1", config);
  std::string list = "; conference list\r\nhead 1\r\n";
  for (int n = 0; n < conferences; ++n) {
    std::string name = "Conference " + IntToStr(n);
    std::vector<uint8_t> head(24, 0);
    head[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), head.begin() + 1);
    WriteFile(dir + "/MAIN/msgusr." + ThreeDigit(n), head);
    WriteText(dir + "/MAIN/msgtext." + ThreeDigit(n), "text " + IntToStr(n));
    WriteText(dir + "/MAIN/msgheade." + ThreeDigit(n), "heade " + IntToStr(n));
    if (n % 2 == 0) WriteText(dir + "/INFO/areainfo." + ThreeDigit(n), "info " + IntToStr(n));
    list += "C" + IntToStr(n) + " " + IntToStr(n) + " Conference " + IntToStr(n) + "\r\n";
    list += "further " + IntToStr(n) + "\r\n";
  }
  WriteText(dir + "/pelkbmsg.cfg", list);
  std::string area_list;
  std::vector<uint8_t> records;
  for (int a = 0; a < areas; ++a) {
    area_list += "File area " + IntToStr(a) + "\r\n";
    WriteText(dir + "/MAIN/pelkfres." + ThreeDigit(a), "fres " + IntToStr(a));
    WriteText(dir + "/INFO/fileinfo." + ThreeDigit(a), "fileinfo " + IntToStr(a));
    for (uint8_t kind : {0, 2, 4}) {
      FileRecord r;
      r.FileName = "F" + IntToStr(a) + "K" + IntToStr(kind) + ".ZIP";
      r.AreaNumber = static_cast<uint16_t>(a);
      r.Kind = kind;
      r.Conference = static_cast<uint16_t>(a % conferences);
      auto e = r.Encode();
      records.insert(records.end(), e.begin(), e.end());
    }
  }
  WriteText(dir + "/pelkfil.cfg", area_list);
  WriteFile(dir + "/MAIN/pelkfil.dat", records);
}

}  // namespace pelk::testing
