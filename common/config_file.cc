#include "common/config_file.h"

namespace pelk {

ConfigRecord LoadConfig(FileSystem& fs, const std::string& path) {
  auto file = fs.Open(path, OpenMode::kReadWrite);
  std::array<uint8_t, ConfigRecord::kSize> bytes;
  file->ReadExact(bytes);
  file->Close();
  return ConfigRecord::Decode(bytes);
}

void SaveConfig(FileSystem& fs, const std::string& path, const ConfigRecord& record) {
  auto file = fs.Create(path);
  file->Write(record.Encode());
  file->Close();
}

}  // namespace pelk
