#include "common/replace_file.h"

#include <set>

#include "platform/dos_error.h"

namespace pelk {

std::string DirectoryOf(const std::string& path) {
  size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? "" : path.substr(0, end + 1);
}

void RemoveQuietly(FileSystem& fs, const std::string& path) {
  try {
    if (fs.Exists(path)) fs.Remove(path);
  } catch (const DosError&) {
  }
}

FileReplacement::~FileReplacement() {
  for (size_t i = done_; i < pending_.size(); ++i) {
    if (i == done_ && keep_current_) continue;
    RemoveQuietly(fs_, pending_[i].temp);
  }
}

void FileReplacement::Add(const std::string& target, const std::string& temp_name,
                          std::span<const uint8_t> bytes) {
  FileSystem::Target file = fs_.ReplacementTarget(target);
  std::string temp = DirectoryOf(file.path) + temp_name;
  auto out = fs_.CreateFresh(temp);
  pending_.push_back({temp, file.path, file.shared,
                      file.shared ? std::vector<uint8_t>(bytes.begin(), bytes.end())
                                  : std::vector<uint8_t>{}});
  out->Write(bytes);
  if (flush_ == Flush::kEachFile) out->Sync();
  out->Close();
}

void FileReplacement::Commit() {
  if (flush_ == Flush::kAllAtOnce) {
    std::set<std::string> folders;
    for (size_t i = done_; i < pending_.size(); ++i) folders.insert(DirectoryOf(pending_[i].temp));
    for (const std::string& folder : folders) fs_.SyncAll(folder);
  }
  for (; done_ < pending_.size(); ++done_) {
    const Pending& p = pending_[done_];
    if (p.shared) {
      RewriteInPlace(p);
    } else {
      fs_.Replace(p.temp, p.target);
    }
  }
}

void FileReplacement::RewriteInPlace(const Pending& p) {
  auto file = fs_.Open(p.target, OpenMode::kReadWrite);
  try {
    // From the cut on, the flushed temporary file holds the only whole copy.
    keep_current_ = true;
    file->Truncate();
    file->Write(p.bytes);
    if (flush_ != Flush::kByTheJournal) file->Sync();
    file->Close();
  } catch (const DosError& e) {
    std::string detail = e.detail().empty() ? "" : e.detail() + "; ";
    throw DosError(e.code(), e.operation(), e.path(), detail + "the new contents are in " + p.temp);
  }
  keep_current_ = false;
  fs_.Remove(p.temp);
}

void CheckReplaceable(FileSystem& fs, const std::string& target, const std::string& temp_name) {
  const FileSystem::Target file = fs.ReplacementTarget(target);
  const std::string temp = DirectoryOf(file.path) + temp_name;
  // A leftover under the temporary name is cleared when it is made.
  if (!fs.Exists(temp)) fs.CheckCreatable(temp, "create");
  fs.CheckCreatable(file.path, "rename");
}

void ReplaceFileContent(FileSystem& fs, const std::string& target,
                        const std::string& temp_name, std::span<const uint8_t> bytes,
                        FileReplacement::Flush flush) {
  FileReplacement replacement(fs, flush);
  replacement.Add(target, temp_name, bytes);
  replacement.Commit();
}

}  // namespace pelk
