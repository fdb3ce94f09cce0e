// Writes the largest PELK board, for benchmarks and the kill test: 401 file
// areas with 65,535 file records, 1000 conferences with their files, and
// (separately) 500 node configuration files of the layout before PUPDATE's
// step H. The contents are fixed: the same call writes the same bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "common/config_file.h"
#include "formats/config_record.h"
#include "formats/file_record.h"
#include "platform/host_file_system.h"

namespace pelk::sample {

inline constexpr int kAreas = 401;
inline constexpr int kFileRecords = 65535;
inline constexpr int kConferences = 1000;
inline constexpr int kConfigFiles = 500;
inline constexpr size_t kConfigBytesBeforeH = 1825;

inline std::string Three(int n) { return std::to_string(n + 1000).substr(1); }

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline ConfigRecord LargeBoardConfig() {
  ConfigRecord config = ConfigRecord::Initial();
  config.MainDir = "MAIN\\";
  config.InfoDir = "INFO\\";
  config.NodeDir = "";
  config.NodeCount = 1;
  config.NodeNumber = 1;
  config.HighConference = kConferences - 1;
  return config;
}

// 401 areas, 65,535 records in runs of 163 (every fifth area placed again
// later); every fourth record refers to a conference, every seventh is of
// kind 2; 1000 conferences with their three files; pelkfres, fileinfo and
// areainfo files for every third area or conference.
inline void WriteLargeBoard(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "MAIN");
  std::filesystem::create_directories(dir / "INFO");
  HostFileSystem host(dir.string());
  SaveConfig(host, "pelkcfg.1", LargeBoardConfig());

  std::string cfg;
  for (int a = 0; a < kAreas; ++a) cfg += "File area " + std::to_string(a) + "\r\n";
  WriteBytes(dir / "pelkfil.cfg", cfg);
  std::string dat;
  dat.reserve(size_t{kFileRecords} * FileRecord::kSize);
  FileRecord r;
  r.FileDir = "C:\\FILES\\";
  r.Description = "A file of the benchmark board";
  for (int i = 0; i < kFileRecords; ++i) {
    int area = (i / 163) % (kAreas + 10);
    if (i % 997 == 0) area = (area * 5) % kAreas;
    r.FileName = "FILE" + std::to_string(i % 10000) + ".ZIP";
    r.AreaNumber = static_cast<uint16_t>(area);
    r.Kind = i % 4 == 0 ? 4 : i % 7 == 0 ? 2 : 0;
    r.Conference = static_cast<uint16_t>(i % kConferences);
    auto e = r.Encode();
    dat.append(reinterpret_cast<const char*>(e.data()), e.size());
  }
  WriteBytes(dir / "MAIN/pelkfil.dat", dat);
  for (int a = 0; a < kAreas; a += 3) {
    WriteBytes(dir / ("MAIN/pelkfres." + Three(a)), "resume of area " + std::to_string(a));
    WriteBytes(dir / ("INFO/fileinfo." + Three(a)), "info of area " + std::to_string(a));
  }

  std::string bmsg = "; conference list\r\nHEAD1\r\nHEAD2\r\nHEAD3\r\n";
  for (int c = 0; c < kConferences; ++c) {
    std::string name = "Conference " + std::to_string(c);
    std::string head(20, '\0');
    head[0] = static_cast<char>(name.size());
    name.copy(head.data() + 1, 19);
    WriteBytes(dir / ("MAIN/msgusr." + Three(c)), head + std::string(4 * 64, '\1'));
    // Every file of its own, so that a mix-up shows.
    WriteBytes(dir / ("MAIN/msgtext." + Three(c)), Three(c) + std::string(1997, 'T'));
    WriteBytes(dir / ("MAIN/msgheade." + Three(c)), Three(c) + std::string(140 * 10 - 3, 'H'));
    if (c % 3 == 0) WriteBytes(dir / ("INFO/areainfo." + Three(c)), "area info " + Three(c));
    bmsg += "; conference " + std::to_string(c) + "\r\nC " + std::to_string(c) + " rest\r\nmore\r\n";
  }
  WriteBytes(dir / "pelkbmsg.cfg", bmsg);
}

// pelkcfg.1 to pelkcfg.500, each the large board's configuration in the
// 1825-byte layout that PUPDATE's step H starts from.
inline void WriteConfigFiles(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  ConfigRecord config = LargeBoardConfig();
  auto bytes = config.Encode();
  std::string older(reinterpret_cast<const char*>(bytes.data()), kConfigBytesBeforeH);
  for (int n = 1; n <= kConfigFiles; ++n) {
    WriteBytes(dir / ("pelkcfg." + std::to_string(n)), older);
  }
}

}  // namespace pelk::sample
