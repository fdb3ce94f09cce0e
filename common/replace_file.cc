#include "common/replace_file.h"

#include "platform/dos_error.h"

namespace pelk {
namespace {

// The directory prefix of a DOS path: up to its last backslash or colon.
std::string DirectoryOf(const std::string& path) {
  size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? "" : path.substr(0, end + 1);
}

}  // namespace

void RemoveQuietly(FileSystem& fs, const std::string& path) {
  try {
    if (fs.Exists(path)) fs.Remove(path);
  } catch (const DosError&) {
  }
}

void ReplaceFileContent(FileSystem& fs, const std::string& target,
                        const std::string& temp_name, std::span<const uint8_t> bytes,
                        bool flush) {
  const std::string temp = DirectoryOf(target) + temp_name;
  bool created = false;
  try {
    auto file = fs.Create(temp);
    created = true;
    file->Write(bytes);
    if (flush) file->Sync();
    file->Close();
    file.reset();
    fs.Replace(temp, target);
  } catch (const DosError&) {
    if (created) RemoveQuietly(fs, temp);
    throw;
  }
}

}  // namespace pelk
