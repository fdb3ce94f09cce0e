#include "common/config_file.h"

#include "common/replace_file.h"
#include "common/temp_names.h"

namespace pelk {

namespace {

ConfigRecord ReadRecord(File& file) {
  std::array<uint8_t, ConfigRecord::kSize> bytes;
  file.ReadExact(bytes);
  file.Close();
  return ConfigRecord::Decode(bytes);
}

}  // namespace

ConfigRecord LoadConfig(FileSystem& fs, const std::string& path) {
  return ReadRecord(*fs.Open(path, OpenMode::kReadWrite));
}

std::optional<ConfigRecord> TryLoadConfig(FileSystem& fs, const std::string& path) {
  auto file = fs.TryOpen(path, OpenMode::kReadWrite);
  if (!file) return std::nullopt;
  return ReadRecord(*file);
}

void SaveConfig(FileSystem& fs, const std::string& path, const ConfigRecord& record) {
  // The name matches no "pelkcfg.*", so PUPDATE never takes a leftover
  // for a configuration file.
  ReplaceFileContent(fs, path, kConfigTemp, record.Encode());
}

}  // namespace pelk
