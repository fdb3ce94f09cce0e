/*
 * Carries out the replacement scheme the header describes. Add writes each new content to a fresh
 * temporary file beside its target. Commit flushes according to the chosen Flush mode, then puts
 * each file in place by rename or, for a file of several names, by copying into it. The destructor
 * removes every temporary file not yet in place. done_ and keep_current_ together tell the
 * destructor which temporary file it must keep.
 */
#include "common/replace_file.h"

#include <set>

#include "platform/dos_error.h"

namespace pelk {

// "C:\SHARED\node3.cfg" gives "C:\SHARED\" and "C:x" gives "C:". A bare name gives an empty
// prefix, so the temporary name is used as it stands.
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
    // When a copy into pending_[done_] threw, that file's temporary file holds the only whole copy
    // of the new contents and is left in place.
    if (i == done_ && keep_current_) continue;
    RemoveQuietly(fs_, pending_[i].temp);
  }
}

void FileReplacement::Add(const std::string& target, const std::string& temp_name,
                          std::span<const uint8_t> bytes) {
  FileSystem::Target file = fs_.ReplacementTarget(target);
  std::string temp = DirectoryOf(file.path) + temp_name;
  auto out = fs_.CreateFresh(temp);
  pending_.push_back({temp, file.path, file.shared});
  out->Write(bytes);
  if (flush_ == Flush::kEachFile) out->Sync();
  out->Close();
}

void FileReplacement::Commit() {
  if (flush_ == Flush::kAllAtOnce) {
    std::set<std::string> folders;
    // The set yields one flush per folder, however many temporary files share it.
    for (size_t i = done_; i < pending_.size(); ++i) folders.insert(DirectoryOf(pending_[i].temp));
    fs_.SyncAll(std::vector<std::string>(folders.begin(), folders.end()));
  }
  for (; done_ < pending_.size(); ++done_) {
    const Pending& p = pending_[done_];
    if (!p.shared) {
      fs_.Replace(p.temp, p.target);
      continue;
    }
    // The flag is true only while the copy runs, so an exception from CopyInto leaves it set for
    // the destructor. It is cleared before the temporary file is removed.
    keep_current_ = true;
    CopyInto(fs_, p.temp, p.target, flush_ != Flush::kByTheJournal);
    keep_current_ = false;
    fs_.Remove(p.temp);
  }
}

void PutInPlace(FileSystem& fs, const FileSystem::Target& target, const std::string& temp,
                bool flush_copy) {
  if (!target.shared) {
    fs.Replace(temp, target.path);
    return;
  }
  CopyInto(fs, temp, target.path, flush_copy);
  fs.Remove(temp);
}

void CopyInto(FileSystem& fs, const std::string& temp, const std::string& target,
              bool flush_copy) {
  try {
    auto source = fs.Open(temp, OpenMode::kRead);
    auto file = fs.Open(target, OpenMode::kReadWrite);
    file->Truncate();
    std::vector<uint8_t> buf(1 << 18);
    for (size_t got; (got = source->ReadUpTo(buf)) > 0;) {
      file->Write(std::span<const uint8_t>(buf.data(), got));
    }
    source->Close();
    if (flush_copy) file->Sync();
    file->Close();
  } catch (const DosError& e) {
    std::string detail = e.detail().empty() ? "" : e.detail() + "; ";
    // Keeps the error's code, operation and path and adds the temporary file's name, so the report
    // says where the new contents are.
    throw DosError(e.code(), e.operation(), e.path(), detail + "the new contents are in " + temp);
  }
}

void CheckReplaceable(FileSystem& fs, const std::string& target, const std::string& temp_name) {
  const FileSystem::Target file = fs.ReplacementTarget(target);
  const std::string temp = DirectoryOf(file.path) + temp_name;
  // A leftover under the temporary name is cleared when it is made.
  if (!fs.Exists(temp)) fs.CheckCreatable(temp, "create");
  // The target itself is checked as the destination of a rename.
  fs.CheckCreatable(file.path, "rename");
}

void ReplaceFileContent(FileSystem& fs, const std::string& target,
                        const std::string& temp_name, std::span<const uint8_t> bytes,
                        FileReplacement::Flush flush) {
  // If Add or Commit throws, the destructor of `replacement` removes the temporary files not yet
  // in place.
  FileReplacement replacement(fs, flush);
  replacement.Add(target, temp_name, bytes);
  replacement.Commit();
}

}  // namespace pelk
