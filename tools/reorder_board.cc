// Developer helper: writes a small board for trying PCORDER and PFORDER by
// hand or in the end-to-end tests.
//
//   reorder_board FOLDER [CONFERENCES] [AREAS]
//
// FOLDER (a host folder, created if missing) gets pelkcfg.1 (MainDir MAIN\,
// InfoDir INFO\, one node), CONFERENCES conferences (default 30; names
// "Conference n", msgtext.NNN "text n", msgheade.NNN "heade n", an
// areainfo.NNN "info n" for every even n), pelkbmsg.cfg with one entry per
// conference ("Cn n Conference n" and a further line "further n"), AREAS
// file areas (default 5; lines "File area n") with pelkfres.NNN "fres n" and
// fileinfo.NNN "fileinfo n", and pelkfil.dat with three records per area:
// kind 0, kind 2 and kind 4 (the last refers to conference n).
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/config_file.h"
#include "common/text.h"
#include "formats/file_record.h"
#include "platform/host_file_system.h"
#include "platform/dos_error.h"
#include "platform/text_file.h"
#include "tools/tool_args.h"

namespace {

void WriteBytes(pelk::FileSystem& fs, const std::string& path,
                const std::vector<uint8_t>& bytes) {
  auto file = fs.Create(path);
  file->Write(bytes);
  file->Close();
}

void WriteText(pelk::FileSystem& fs, const std::string& path, const std::string& text) {
  WriteBytes(fs, path, std::vector<uint8_t>(text.begin(), text.end()));
}

void WriteLines(pelk::FileSystem& fs, const std::string& path,
                const std::vector<std::string>& lines) {
  auto file = fs.Create(path);
  pelk::TextWriter writer(*file);
  for (const auto& line : lines) writer.WriteLine(line);
  writer.Flush();
  file->Close();
}

void WriteBoard(const std::string& root, int conferences, int areas) {
  std::filesystem::create_directories(root + "/MAIN");
  std::filesystem::create_directories(root + "/INFO");
  pelk::HostFileSystem fs(root);
  using pelk::IntToStr;
  using pelk::ThreeDigit;

  pelk::ConfigRecord config = pelk::ConfigRecord::Initial();
  config.MainDir = "MAIN\\";
  config.InfoDir = "INFO\\";
  config.HighConference = static_cast<uint16_t>(conferences - 1);
  config.NodeCount = 1;
  config.NodeNumber = 1;
  pelk::SaveConfig(fs, "pelkcfg.1", config);

  std::vector<std::string> list = {"; conference list", "head 1", "head 2", "head 3"};
  for (int n = 0; n < conferences; ++n) {
    std::string name = "Conference " + IntToStr(n);
    std::vector<uint8_t> head(24, 0);
    head[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), head.begin() + 1);
    WriteBytes(fs, "MAIN\\msgusr." + ThreeDigit(n), head);
    WriteText(fs, "MAIN\\msgtext." + ThreeDigit(n), "text " + IntToStr(n));
    WriteText(fs, "MAIN\\msgheade." + ThreeDigit(n), "heade " + IntToStr(n));
    if (n % 2 == 0) WriteText(fs, "INFO\\areainfo." + ThreeDigit(n), "info " + IntToStr(n));
    list.push_back("C" + IntToStr(n) + " " + IntToStr(n) + " Conference " + IntToStr(n));
    list.push_back("further " + IntToStr(n));
  }
  WriteLines(fs, "pelkbmsg.cfg", list);

  std::vector<std::string> lines;
  std::vector<uint8_t> records;
  for (int a = 0; a < areas; ++a) {
    lines.push_back("File area " + IntToStr(a));
    WriteText(fs, "MAIN\\pelkfres." + ThreeDigit(a), "fres " + IntToStr(a));
    WriteText(fs, "INFO\\fileinfo." + ThreeDigit(a), "fileinfo " + IntToStr(a));
    for (uint8_t kind : {0, 2, 4}) {
      pelk::FileRecord r;
      r.FileName = "F" + IntToStr(a) + "K" + IntToStr(kind) + ".ZIP";
      r.FileDir = "C:\\FILES\\";
      r.Description = "sample file";
      r.AreaNumber = static_cast<uint16_t>(a);
      r.Kind = kind;
      r.Conference = static_cast<uint16_t>(a % conferences);
      auto e = r.Encode();
      records.insert(records.end(), e.begin(), e.end());
    }
  }
  WriteLines(fs, "pelkfil.cfg", lines);
  WriteBytes(fs, "MAIN\\pelkfil.dat", records);
}

constexpr const char* kProgram = "reorder_board";
constexpr const char* kUsage = "reorder_board FOLDER [CONFERENCES] [AREAS]";

}  // namespace

int main(int argc, char** argv) {
  using namespace pelk::tools;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (IsHelp(arg)) {
      std::cout << "Usage: " << kUsage << "\n"
                << "Writes a small board into FOLDER, made if missing, for trying pelkutls\n"
                << "PCORDER and PFORDER: CONFERENCES conferences (1 to 1000, default 30) and\n"
                << "AREAS file areas (0 to 999, default 5).\n";
      return 0;
    }
    if (IsOption(arg)) return Refuse(kProgram, "unknown option " + arg, kUsage);
    words.push_back(arg);
  }
  if (words.empty()) return Refuse(kProgram, "no FOLDER given", kUsage);
  if (words.size() > 3) return Refuse(kProgram, "too many arguments", kUsage);
  std::string root = words[0];
  std::optional<int> conferences = words.size() > 1 ? ParseNumber(words[1], 1, 1000) : 30;
  if (!conferences) {
    return Refuse(kProgram, "CONFERENCES must be a number from 1 to 1000, not " + words[1],
                  kUsage);
  }
  std::optional<int> areas = words.size() > 2 ? ParseNumber(words[2], 0, 999) : 5;
  if (!areas) {
    return Refuse(kProgram, "AREAS must be a number from 0 to 999, not " + words[2], kUsage);
  }
  const int code = pelk::tools::RunWriter(kProgram, [&] { WriteBoard(root, *conferences, *areas); });
  if (code != 0) return code;
  std::cout << "Board written to " << root << "\n";
  return 0;
}
