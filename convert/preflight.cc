#include "convert/preflight.h"

#include "common/text.h"
#include "convert/tavi_files.h"
#include "convert/user_conversion.h"
#include "formats/config_record.h"
#include "formats/tavi_file_entry.h"
#include "formats/tavi_message.h"
#include "formats/tavi_user.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

[[noreturn]] void Refuse(std::ostream& out, const std::string& line) {
  out << line << '\n';
  out.flush();
  throw ProgramExit(kExitBeyondTaviLimits);
}

// Opens a record file as the run will and checks that it holds whole
// records; returns their number.
uint64_t CheckRecordFile(FileSystem& fs, const std::string& path, size_t record_size) {
  auto file = fs.Open(path, OpenMode::kReadWrite);
  uint64_t size = file->Size();
  file->Close();
  if (size % record_size != 0) {
    throw DosError(kReadPastEnd, "read", path, "its last record is incomplete");
  }
  return size / record_size;
}

void CheckConference(FileSystem& fs, const std::string& dir, int c) {
  std::string text = InDir(dir, TaviMessageTextName(c));
  std::string renamed = InDir(dir, MessageTextName(c));
  if (!fs.Exists(text)) throw DosError(kFileNotFound, "rename", text);
  if (fs.Exists(renamed)) {
    throw DosError(kAccessDenied, "rename", text, "to " + renamed + ": the name is taken");
  }
  CheckRecordFile(fs, InDir(dir, TaviMessagesName(c)), TaviMessage::kSize);
}

}  // namespace

TaviConfig ReadTaviConfig(FileSystem& fs, const std::string& path) {
  auto file = fs.Open(path, OpenMode::kReadWrite);
  std::array<uint8_t, TaviConfig::kSize> bytes;
  file->ReadExact(bytes);
  file->Close();
  return TaviConfig::Decode(bytes);
}

void CheckInstallation(FileSystem& fs, std::ostream& out, const TaviConfig& tavi) {
  if (tavi.HighConference >= TaviConfig::kConferences) {
    Refuse(out, "Cannot convert: the highest conference is " +
                    IntToStr(tavi.HighConference) + ", TAVI's tables end at 75.");
  }
  if (tavi.HighFileArea >= TaviConfig::kFileAreas) {
    Refuse(out, "Cannot convert: the highest file area is " +
                    IntToStr(tavi.HighFileArea) + ", TAVI's tables end at 157.");
  }
  const std::string& dir = tavi.MainDir;
  uint64_t users =
      CheckRecordFile(fs, InDir(dir, TaviUsersName()), TaviUserRecord::kSize);
  if (users > kMaxTaviUsers) {
    Refuse(out, "Cannot convert: users.dat holds " + IntToStr(static_cast<int32_t>(users)) +
                    " users, more than 16384.");
  }
  for (int c = 0; c <= tavi.HighConference; ++c) CheckConference(fs, dir, c);
  CheckRecordFile(fs, InDir(dir, TaviFileDirectoryName()), TaviFileEntry::kSize);
}

}  // namespace pelk
