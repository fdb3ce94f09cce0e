/*
 * Keeps a board's files in memory for the fuzz targets, behind the same File interface that real
 * files use. Each entry holds the name as first spelled, a shared byte vector and a read-only
 * flag, under a key that ignores case and a trailing dot. Every open MemoryFile shares its entry's
 * vector, so its writes show at once in Get and in other handles. Put and CreateFresh give the
 * entry a new vector, and handles opened before that no longer reach the file. Failures throw
 * DosError with kFileNotFound, kAccessDenied or kInvalidHandle.
 */
#include "fuzz/support/memory_file_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dos_error.h"

namespace pelk::fuzzing {
namespace {

class MemoryFile : public File {
 public:
  MemoryFile(std::shared_ptr<std::vector<uint8_t>> bytes, std::string path)
      : bytes_(std::move(bytes)), path_(std::move(path)) {}

  size_t ReadSome(std::span<uint8_t> buf) override {
    Check();
    // A position at or past the end, which Seek allows, reads nothing and returns 0.
    if (pos_ >= bytes_->size()) return 0;
    size_t n = std::min<uint64_t>(buf.size(), bytes_->size() - pos_);
    std::memcpy(buf.data(), bytes_->data() + pos_, n);
    pos_ += n;
    return n;
  }
  void Write(std::span<const uint8_t> buf) override {
    Check();
    // Writing past the end grows the vector, and resize fills any gap with zeros. For example,
    // Seek(10) on a 4-byte file followed by a 2-byte write gives 12 bytes, with bytes 4 to 9 zero.
    if (pos_ + buf.size() > bytes_->size()) bytes_->resize(pos_ + buf.size());
    std::copy(buf.begin(), buf.end(), bytes_->begin() + static_cast<ptrdiff_t>(pos_));
    pos_ += buf.size();
  }
  void Seek(uint64_t position) override {
    Check();
    pos_ = position;
  }
  uint64_t Position() override { return pos_; }
  uint64_t Size() override { return bytes_->size(); }
  void Truncate() override {
    Check();
    // Cuts the file at the position but never lengthens it: from position 10, a 4-byte file stays
    // 4 bytes.
    bytes_->resize(std::min<uint64_t>(pos_, bytes_->size()));
  }
  void Sync() override { Check(); }
  void Close() override { closed_ = true; }
  const std::string& path() const override { return path_; }

 private:
  // After Close, every call that touches the bytes, and Sync, throws; Position, Size and path
  // still answer.
  void Check() const {
    if (closed_) throw DosError(kInvalidHandle, "use", path_);
  }
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  std::string path_;
  uint64_t pos_ = 0;
  bool closed_ = false;
};

std::string NameOf(const std::string& path) {
  // Takes the stored spelling after the last backslash or drive colon: "C:X.DAT" gives "X.DAT".
  size_t slash = path.find_last_of("\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<File> OpenBuffer(std::shared_ptr<std::vector<uint8_t>> bytes,
                                 std::string path) {
  return std::make_unique<MemoryFile>(std::move(bytes), std::move(path));
}

std::string MemoryFileSystem::Key(const std::string& path) {
  // Uppercasing makes "pelkbmsg.cfg" and "PELKBMSG.CFG" one entry; only one trailing dot is
  // dropped, so "A.." keys as "A.".
  std::string key = path;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A name ending in a dot is the name without extension.
  if (!key.empty() && key.back() == '.') key.pop_back();
  return key;
}

void MemoryFileSystem::Put(const std::string& path, std::vector<uint8_t> bytes) {
  // Replaces any entry under the key, read-only flag included, with a new vector; handles opened
  // on the old vector keep writing to it unseen.
  files_[Key(path)] = {path, std::make_shared<std::vector<uint8_t>>(std::move(bytes)), false};
}

void MemoryFileSystem::Put(const std::string& path, const std::string& text) {
  Put(path, std::vector<uint8_t>(text.begin(), text.end()));
}

const std::vector<uint8_t>* MemoryFileSystem::Get(const std::string& path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? nullptr : it->second.bytes.get();
}

void MemoryFileSystem::SetReadOnly(const std::string& path) {
  auto it = files_.find(Key(path));
  if (it != files_.end()) it->second.read_only = true;
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& path, OpenMode mode) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) throw DosError(kFileNotFound, "open", path);
  // Only kReadWrite is refused on a read-only file; any other mode opens it.
  if (mode == OpenMode::kReadWrite && it->second.read_only) {
    throw DosError(kAccessDenied, "open", path);
  }
  return std::make_unique<MemoryFile>(it->second.bytes, path);
}

std::unique_ptr<File> MemoryFileSystem::Create(const std::string& path) {
  auto it = files_.find(Key(path));
  if (it != files_.end()) {
    if (it->second.read_only) throw DosError(kAccessDenied, "create", path);
    // Clears the entry's own vector, so handles already open see an empty file; the stored
    // spelling is kept.
    it->second.bytes->clear();
    return std::make_unique<MemoryFile>(it->second.bytes, path);
  }
  Put(path, std::vector<uint8_t>{});
  return std::make_unique<MemoryFile>(files_[Key(path)].bytes, path);
}

std::unique_ptr<File> MemoryFileSystem::CreateFresh(const std::string& path) {
  // Whatever is in the way goes, read-only or not.
  files_.erase(Key(path));
  Put(path, std::vector<uint8_t>{});
  return std::make_unique<MemoryFile>(files_[Key(path)].bytes, path);
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(Key(from));
  if (it == files_.end()) throw DosError(kFileNotFound, "rename", from);
  // Any entry under the target key blocks the rename, even the source itself: renaming "a.dat" to
  // "A.DAT" throws kAccessDenied.
  if (files_.count(Key(to))) throw DosError(kAccessDenied, "rename", from);
  // The copy keeps the shared vector and the read-only flag, so open handles follow the file to
  // its new name.
  Entry e = it->second;
  e.name = to;
  files_.erase(it);
  files_[Key(to)] = e;
}

void MemoryFileSystem::Replace(const std::string& from, const std::string& to) {
  auto it = files_.find(Key(from));
  if (it == files_.end()) throw DosError(kFileNotFound, "replace", from);
  auto old = files_.find(Key(to));
  Entry e = it->second;
  if (old != files_.end()) {
    if (old->second.read_only) throw DosError(kAccessDenied, "replace", to);
    // Overwriting keeps the replaced file's spelling, while the moved entry brings its own
    // read-only flag.
    e.name = old->second.name;
  } else {
    e.name = to;
  }
  files_.erase(Key(from));
  files_[Key(to)] = e;
}

void MemoryFileSystem::Remove(const std::string& path) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) throw DosError(kFileNotFound, "erase", path);
  if (it->second.read_only) throw DosError(kAccessDenied, "erase", path);
  files_.erase(it);
}

std::vector<std::string> MemoryFileSystem::Find(const std::string& dir,
                                                const std::string& pattern) {
  std::vector<std::string> names;
  const std::string prefix = Key(dir);
  for (const auto& [key, e] : files_) {
    // dir is matched as a plain key prefix, so it should be empty or end in a backslash; "MAIN"
    // would also take a top-level MAINX.DAT.
    if (key.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = key.substr(prefix.size());
    // Keys with a further backslash lie in subfolders and are skipped.
    if (rest.find('\\') != std::string::npos) continue;
    std::string name = NameOf(e.name);
    // The pattern is tested against the stored spelling, not the uppercased key.
    if (WildcardMatch(pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> MemoryFileSystem::ListNames(const std::string& dir) {
  // Unlike Find, this takes no pattern and does no sorting: names come in the iteration order of
  // files_.
  std::vector<std::string> names;
  const std::string prefix = Key(dir);
  for (const auto& [key, e] : files_) {
    if (key.compare(0, prefix.size(), prefix) != 0) continue;
    if (key.find('\\', prefix.size()) != std::string::npos) continue;
    names.push_back(NameOf(e.name));
  }
  return names;
}

bool MemoryFileSystem::Exists(const std::string& path) {
  return files_.count(Key(path)) > 0;
}

}  // namespace pelk::fuzzing
