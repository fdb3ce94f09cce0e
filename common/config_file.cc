#include "common/config_file.h"

#include "common/replace_file.h"
#include "common/temp_names.h"
#include "platform/dos_error.h"

namespace pelk {

namespace {

// The PELK versions whose files have the layout that each PUPDATE step
// starts from. A step's usage line names the last of them; the versions
// between two steps kept the layout of the one before.
struct SourceLayout {
  char step;
  const char* versions;
};
constexpr SourceLayout kSourceLayouts[] = {
    {'A', "0.06"}, {'B', "0.07"},      {'C', "0.08-0.10"}, {'D', "0.12"},
    {'E', "0.14"}, {'F', "0.15-0.17"}, {'G', "0.18-0.21"}, {'H', "0.22-0.24"},
};

ConfigRecord ReadRecord(File& file) {
  std::array<uint8_t, ConfigRecord::kSize> bytes;
  try {
    file.ReadExact(bytes);
  } catch (DosError& e) {
    if (e.code() == kReadPastEnd) {
      try {
        e.AddHint(ConfigLayoutHint(file.path(), file.Size()));
      } catch (const DosError&) {
        // The short read is the error to report.
      }
    }
    throw;
  }
  file.Close();
  return ConfigRecord::Decode(bytes);
}

}  // namespace

std::string ConfigLayoutHint(const std::string& name, uint64_t size) {
  std::string bytes = " (" + std::to_string(size) + " bytes)";
  if (size == ConfigRecord::kSize) {
    return name + " already has the newest layout" + bytes + ": no PUPDATE step is needed";
  }
  char step = UpgradeStepFrom(size);
  if (step == '\0') {
    return name + " is " + std::to_string(size) +
           " bytes long, the size of no PELK layout (the newest holds " +
           std::to_string(ConfigRecord::kSize) + "): it is damaged or no configuration file";
  }
  std::string hint = name + " has the layout of PELK ";
  for (const SourceLayout& layout : kSourceLayouts) {
    if (layout.step == step) hint += layout.versions;
  }
  hint += bytes + ": run pelkutls PUPDATE " + std::string(1, step);
  if (step < 'H') {
    std::string later;
    for (char next = static_cast<char>(step + 1); next <= 'H'; ++next) {
      if (!later.empty()) later += next == 'H' ? " and " : ", ";
      later += next;
    }
    hint += ", then " + later + (step < 'G' ? ", one run each" : "");
  }
  return hint;
}

ConfigRecord LoadConfig(FileSystem& fs, const std::string& path) {
  return ReadRecord(*fs.Open(path, OpenMode::kReadWrite));
}

std::optional<ConfigRecord> TryLoadConfig(FileSystem& fs, const std::string& path) {
  auto file = fs.TryOpen(path, OpenMode::kReadWrite);
  if (!file) return std::nullopt;
  return ReadRecord(*file);
}

void SaveConfig(FileSystem& fs, const std::string& path, const ConfigRecord& record,
                FileReplacement::Flush flush) {
  // The name matches no "pelkcfg.*", so PUPDATE never takes a leftover
  // for a configuration file.
  ReplaceFileContent(fs, path, kConfigTemp, record.Encode(), flush);
}

}  // namespace pelk
