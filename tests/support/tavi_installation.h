// Test support for PT2P: a TAVI installation in a temporary folder (the
// configuration file tavi.cfg, the main directory MAIN\ with users.dat,
// mtext.NN, message.NN and fildir), written from records the test fills
// in, and a run of the program on it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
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
    std::ostringstream stream, err_stream;
    int code = RunProgram(args, fs, stream, [] { return std::unique_ptr<Console>(); },
                          err_stream);
    out = stream.str();
    err = err_stream.str();
    return code;
  }
  // Standard error of the last Run.
  std::string err;

  // Every entry under the folder, folders included, one line each with its
  // kind, permissions, modification time and contents, for "nothing
  // changed" checks.
  std::string Snapshot() const {
    namespace stdfs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& e : stdfs::recursive_directory_iterator(dir.path())) {
      struct stat st;
      if (::lstat(e.path().c_str(), &st) != 0) continue;
      std::string line = (S_ISDIR(st.st_mode) ? "dir " : "file ") +
                         std::to_string(st.st_mode & 07777) + " " +
                         std::to_string(st.st_mtim.tv_sec) + "." +
                         std::to_string(st.st_mtim.tv_nsec);
      if (S_ISREG(st.st_mode)) {
        auto bytes = ReadFile(e.path().string());
        // Size and a hash of the contents keep a failure's message short.
        line += " " + std::to_string(bytes.size()) + " " +
                std::to_string(std::hash<std::string>{}(std::string(bytes.begin(), bytes.end())));
      }
      entries[stdfs::relative(e.path(), dir.path()).string()] = line;
    }
    std::string s;
    for (const auto& [path, line] : entries) s += path + " " + line + "\n";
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

// A message of TAVI's numbered `number` from and to TAVI users (-1: ALL),
// its subject "Subject <number>" and its date bytes counting up from `date`.
inline TaviMessage NumberedMessage(int16_t number, int16_t from, int16_t to, uint8_t date) {
  TaviMessage m;
  m.Number = number;
  m.Sender = from;
  m.Addressee = to;
  m.Subject = "Subject " + std::to_string(number);
  for (int i = 0; i < 6; ++i) m.DateTime[i] = static_cast<uint8_t>(date + i);
  return m;
}

// A TAVI user of that name whose pointers are -1 in every conference.
inline TaviUserRecord TaviUser(const std::string& name) {
  TaviUserRecord u;
  u.Name = name;
  for (auto& e : u.Conferences) e = {-1, 0};
  return u;
}

// Three TAVI users (the middle one deleted), two conferences, three file
// entries of which one is unused, two file areas.
inline void MakeSmallInstallation(TaviInstallation& t) {
  t.config.SysopName = "\x86sa sysop";
  t.config.HighConference = 1;
  t.config.HighFileArea = 1;
  t.config.SplitPath = "C:\\BBS\\DOOR.EXE";
  t.config.ConferenceNames[0] = "General";
  t.config.ConferenceNames[1] = "A name longer than nineteen";
  t.config.ConferenceFlags[0] = 0xFF;
  t.config.ConferenceWords[0] = 0x1234;
  t.config.FileAreaNames[0] = "Uploads";
  t.config.FileAreaNames[1] = "";

  t.users = {TaviUser("Anna"), TaviUser("XYZ/Gone"), TaviUser("Bo")};
  t.users[0].Conferences[0] = {7, 0x03};
  t.users[0].Conferences[1] = {-2, 0xFC};
  t.users[2].Conferences[0] = {0, 0x01};

  TaviMessage m3 = NumberedMessage(3, -1, 2, 10);
  m3.FirstFlag = 1;
  m3.Link46 = -1;
  m3.Link48 = 17;
  m3.Link50 = -1;
  m3.TextPos = {0x8A, 0, 0, 0, 0, 0x7A};  // 1000
  m3.TextLen = 12;
  TaviMessage m4 = NumberedMessage(4, 1, 0, 20);
  m4.SecondFlag = 9;
  m4.Link46 = 5;
  m4.Link48 = 6;
  m4.Link50 = 7;
  m4.TextPos = {0x91, 0, 0, 0x60, 0x20, 0x71};  // 123456.75
  m4.TextLen = 30;
  TaviMessage m7 = NumberedMessage(7, 2, -1, 30);
  t.conferences = {{m3, m4, m7}, {}};
  t.texts = {"texts of conference 0", ""};

  TaviFileEntry f0;
  f0.Used = 1;
  f0.Path = "c:\\files\\util\\pkz110.exe";
  f0.Description = "Packer";
  f0.FileSize = 70000;
  f0.UserNumber = 2;
  f0.Word129 = 3;
  f0.AreaNumber = 1;
  f0.Flag138 = 0;
  f0.Word139 = -1;
  TaviFileEntry unused = f0;
  unused.Used = 0;
  TaviFileEntry f1 = f0;
  f1.Path = "d:averyverylongname.zip";
  f1.UserNumber = -1;
  f1.AreaNumber = 0;
  f1.Flag138 = 1;
  f1.Word139 = 5;
  t.files = {f0, unused, f1};
  t.Write();
}

}  // namespace pelk::testing
