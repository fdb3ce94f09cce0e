#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dos_error.h"

namespace pelk {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// DOS error number for a failed open or create.
int OpenErrorCode(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return kWriteFault;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST: return kAccessDenied;
    default: return kGeneralFailure;  // an I/O error: never "not there"
  }
}

class HostFile : public File {
 public:
  HostFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~HostFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  size_t ReadSome(std::span<uint8_t> buf) override {
    Check("read");
    for (;;) {
      ssize_t n = ::read(fd_, buf.data(), buf.size());
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) throw DosError(kReadPastEnd, "read", path_);
    }
  }

  void Write(std::span<const uint8_t> buf) override {
    Check("write");
    size_t done = 0;
    while (done < buf.size()) {
      ssize_t n = ::write(fd_, buf.data() + done, buf.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw DosError(kWriteFault, "write", path_);
      done += static_cast<size_t>(n);
    }
  }

  void Seek(uint64_t position) override {
    Check("seek");
    if (position > static_cast<uint64_t>(LLONG_MAX) ||
        ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
      throw DosError(kSeekError, "seek", path_);
    }
  }

  uint64_t Position() override {
    Check("seek");
    off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) throw DosError(kSeekError, "seek", path_);
    return static_cast<uint64_t>(pos);
  }

  uint64_t Size() override {
    Check("size");
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw DosError(kReadPastEnd, "size", path_);
    return static_cast<uint64_t>(st.st_size);
  }

  void Truncate() override {
    uint64_t pos = Position();
    if (::ftruncate(fd_, static_cast<off_t>(pos)) != 0) {
      throw DosError(kWriteFault, "truncate", path_);
    }
  }

  void Sync() override {
    Check("sync");
    if (::fsync(fd_) != 0 && errno != EINVAL) {
      throw DosError(kWriteFault, "sync", path_);
    }
  }

  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      throw DosError(kWriteFault, "close", path_);
    }
  }

  const std::string& path() const override { return path_; }

 private:
  void Check(const char* operation) const {
    if (fd_ < 0) throw DosError(kInvalidHandle, operation, path_);
  }

  int fd_;
  std::string path_;
};

bool StatPath(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string Fold(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

// Whether `name` folds to `folded`, without making a copy.
bool FoldsTo(const char* name, const std::string& folded) {
  size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i == folded.size() || FoldChar(name[i]) != folded[i]) return false;
  }
  return i == folded.size();
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The stat of a located entry, taken anew only when the lookup gave none.
bool StatLocated(const HostFileSystem::Location& loc, struct stat* st) {
  if (loc.has_stat) {
    *st = loc.st;
    return true;
  }
  return StatPath(loc.Path(), st);
}

void CheckWritable(const HostFileSystem::Location& loc, const char* operation,
                   const std::string& dos_path) {
  struct stat st;
  if (loc.existing.empty() || !StatLocated(loc, &st)) return;
  if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
    throw DosError(kAccessDenied, operation, dos_path);
  }
}

}  // namespace

int DayOfWeek(int year, int month, int day) {
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

HostFileSystem::HostFileSystem(std::string cwd, std::array<std::string, 26> drives)
    : cwd_(std::move(cwd)), drives_(std::move(drives)) {
  while (cwd_.size() > 1 && cwd_.back() == '/') cwd_.pop_back();
  for (auto& d : drives_) {
    while (d.size() > 1 && d.back() == '/') d.pop_back();
  }
}

std::unique_ptr<HostFileSystem> HostFileSystem::FromEnvironment() {
  char buf[PATH_MAX];
  std::string cwd = ::getcwd(buf, sizeof buf) ? buf : ".";
  std::array<std::string, 26> drives;
  for (int i = 0; i < 26; ++i) {
    std::string var = std::string("PELK_DRIVE_") + static_cast<char>('A' + i);
    if (const char* v = std::getenv(var.c_str()); v != nullptr && *v != '\0') {
      char real[PATH_MAX];
      drives[i] = ::realpath(v, real) ? real : v;
    }
  }
  auto fs = std::make_unique<HostFileSystem>(cwd, drives);
  if (const char* t = std::getenv("PELK_TODAY"); t != nullptr) {
    int y, m, d;
    if (std::sscanf(t, "%d-%d-%d", &y, &m, &d) == 3 && m >= 1 && m <= 12 &&
        d >= 1 && d <= 31) {
      fs->SetToday(Date{y, m, d, DayOfWeek(y, m, d)});
    }
  }
  return fs;
}

// Host spelling of `name` in folder `dir`: an exact match first, else the
// first entry in name order that equals it without regard to letter case.
// The first such question about a folder is answered by one pass over it
// that keeps only the answer (as long as the folder's modification time
// stays the same); a second name asked about in the unchanged folder has its
// listing read and kept, so that a run of lookups of missing names does not
// read the folder anew each time. The lstat of an exact match doubles as its
// stat unless it is a symbolic link.
std::string HostFileSystem::FindEntry(const std::string& dir, const std::string& name,
                                      struct stat* st, bool* has_stat,
                                      std::optional<struct timespec>* listing_time) const {
  struct stat own;
  if (st == nullptr) st = &own;
  if (has_stat != nullptr) *has_stat = false;
  if (listing_time != nullptr && listings_.count(dir) > 0) {
    return FindInListing(dir, name, st, has_stat, listing_time);
  }
  if (::lstat((dir + "/" + name).c_str(), st) == 0) {
    if (has_stat != nullptr) *has_stat = !S_ISLNK(st->st_mode);
    return name;
  }
  struct stat dir_st;
  if (::stat(dir.c_str(), &dir_st) != 0) return "";
  const struct timespec& mtime = dir_st.st_mtim;
  std::string folded = Fold(name);
  const Listing* listing = CurrentListing(dir, mtime);
  if (listing == nullptr && last_scan_.dir == dir && SameTime(last_scan_.mtime, mtime)) {
    if (last_scan_.folded == folded) return last_scan_.found;
    listing = ReadListing(dir, mtime);
  }
  if (listing != nullptr) {
    if (listing_time != nullptr) *listing_time = listing->mtime;
    return Spelling(*listing, name, folded);
  }
  last_scan_ = Scan{dir, folded, mtime, ScanFor(dir, folded)};
  return last_scan_.found;
}

// A folder with a kept listing: the listing, current or read anew, tells
// whether the name is there, so that a missing name (the costly kind of
// lookup) is not looked up on its own; a name that is there is then looked
// up for its stat.
std::string HostFileSystem::FindInListing(const std::string& dir, const std::string& name,
                                          struct stat* st, bool* has_stat,
                                          std::optional<struct timespec>* listing_time) const {
  struct stat dir_st;
  if (::stat(dir.c_str(), &dir_st) != 0) return "";
  const Listing* listing = CurrentListing(dir, dir_st.st_mtim);
  if (listing == nullptr) listing = ReadListing(dir, dir_st.st_mtim);
  if (listing == nullptr) return "";
  *listing_time = listing->mtime;
  std::string found = Spelling(*listing, name, Fold(name));
  if (!found.empty() && ::lstat((dir + "/" + found).c_str(), st) == 0 && has_stat != nullptr) {
    *has_stat = !S_ISLNK(st->st_mode);
  }
  return found;
}

std::string HostFileSystem::ScanFor(const std::string& dir, const std::string& folded) {
  std::string found;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return found;
  while (struct dirent* e = ::readdir(d)) {
    if (!FoldsTo(e->d_name, folded)) continue;
    if (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
  }
  ::closedir(d);
  return found;
}

std::string HostFileSystem::Spelling(const Listing& listing, const std::string& name,
                                     const std::string& folded) {
  auto [from, to] = listing.names.equal_range(folded);
  const std::string* first = nullptr;
  for (auto it = from; it != to; ++it) {
    if (it->second == name) return name;
    if (first == nullptr || it->second < *first) first = &it->second;
  }
  return first == nullptr ? "" : *first;
}

const HostFileSystem::Listing* HostFileSystem::CurrentListing(
    const std::string& dir, const struct timespec& mtime) const {
  auto it = listings_.find(dir);
  if (it == listings_.end() || !it->second.valid || !SameTime(it->second.mtime, mtime)) {
    return nullptr;
  }
  return &it->second;
}

const HostFileSystem::Listing* HostFileSystem::ReadListing(const std::string& dir,
                                                           const struct timespec& mtime) const {
  Listing& listing = listings_[dir];
  listing.names.clear();
  listing.mtime = mtime;
  listing.valid = false;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return nullptr;
  while (struct dirent* e = ::readdir(d)) listing.names.emplace(Fold(e->d_name), e->d_name);
  ::closedir(d);
  listing.valid = true;
  return &listing;
}

struct timespec HostFileSystem::FolderTime(const std::string& dir) const {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return {};
  return st.st_mtim;
}

struct timespec HostFileSystem::TimeBeforeChange(const Location& loc) const {
  if (loc.dir_time) return *loc.dir_time;
  return listings_.count(loc.dir) > 0 ? FolderTime(loc.dir) : timespec{};
}

void HostFileSystem::NoteChange(const std::string& dir, const struct timespec& before,
                                const std::string& removed, const std::string& added) {
  if (last_scan_.dir == dir) last_scan_ = Scan{};
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Listing& listing = it->second;
  // Only a listing that was current just before our own change can follow
  // it; anything else is read anew on the next lookup.
  if (!listing.valid || !SameTime(listing.mtime, before)) {
    listings_.erase(it);
    return;
  }
  if (!removed.empty()) {
    auto [from, to] = listing.names.equal_range(Fold(removed));
    for (auto it = from; it != to; ++it) {
      if (it->second == removed) {
        listing.names.erase(it);
        break;
      }
    }
  }
  if (!added.empty()) listing.names.emplace(Fold(added), added);
  listing.mtime = FolderTime(dir);
}

HostFileSystem::Location HostFileSystem::Locate(const std::string& dos_path,
                                                const char* operation) const {
  std::string base;
  size_t i = 0;
  if (!dos_path.empty() && dos_path[0] == '/') {
    base = "";
  } else if (dos_path.size() >= 2 && dos_path[1] == ':' &&
             std::isalpha(static_cast<unsigned char>(dos_path[0]))) {
    int drive = std::toupper(static_cast<unsigned char>(dos_path[0])) - 'A';
    const std::string& root = drives_[drive];
    if (root.empty()) {
      std::string var = std::string("PELK_DRIVE_") + static_cast<char>('A' + drive);
      throw DosError(kPathNotFound, operation, dos_path,
                     std::string("drive ") + static_cast<char>('A' + drive) +
                         ": is not mapped; set " + var + " to its host folder");
    }
    i = 2;
    bool in_drive = cwd_ == root || cwd_.rfind(root + "/", 0) == 0 || root == "/";
    base = (i < dos_path.size() && IsSeparator(dos_path[i])) || !in_drive ? root : cwd_;
  } else if (!dos_path.empty() && dos_path[0] == '\\') {
    for (const auto& root : drives_) {
      if (!root.empty() && (cwd_ == root || cwd_.rfind(root + "/", 0) == 0)) {
        base = root;
        break;
      }
    }
    if (base.empty()) {
      throw DosError(kPathNotFound, operation, dos_path,
                     "no PELK_DRIVE_X folder holds the current directory");
    }
  } else {
    base = cwd_;
  }
  std::vector<std::string> parts;
  std::string part;
  for (; i <= dos_path.size(); ++i) {
    if (i == dos_path.size() || IsSeparator(dos_path[i])) {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += dos_path[i];
    }
  }
  bool ends_with_separator = !dos_path.empty() && IsSeparator(dos_path.back());
  Location loc;
  loc.dir = base;
  size_t folders = ends_with_separator ? parts.size() : parts.empty() ? 0 : parts.size() - 1;
  for (size_t k = 0; k < folders; ++k) {
    struct stat st;
    bool has_stat = false;
    std::string entry =
        parts[k] == ".." ? ".." : FindEntry(loc.dir, parts[k], &st, &has_stat);
    if (entry.empty()) throw DosError(kPathNotFound, operation, dos_path);
    loc.dir += "/" + entry;
    if (has_stat ? !S_ISDIR(st.st_mode) : !IsDirectory(loc.dir)) {
      throw DosError(kPathNotFound, operation, dos_path);
    }
  }
  if (loc.dir.empty()) loc.dir = "/";
  if (!ends_with_separator && !parts.empty()) {
    loc.name = parts.back();
    if (loc.name.size() > 1 && loc.name.back() == '.' && loc.name != "..") {
      loc.name.pop_back();
    }
    loc.existing = FindEntry(loc.dir, loc.name, &loc.st, &loc.has_stat, &loc.dir_time);
  }
  return loc;
}

std::unique_ptr<File> HostFileSystem::Open(const std::string& path, OpenMode mode) {
  Location loc = Locate(path, "open");
  if (loc.name.empty() || loc.existing.empty()) {
    throw DosError(kFileNotFound, "open", path);
  }
  struct stat st;
  if (!StatLocated(loc, &st)) throw DosError(kFileNotFound, "open", path);
  if (S_ISDIR(st.st_mode)) throw DosError(kAccessDenied, "open", path);
  if (mode == OpenMode::kReadWrite && (st.st_mode & S_IWUSR) == 0) {
    throw DosError(kAccessDenied, "open", path);
  }
  int flags = (mode == OpenMode::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = ::open(loc.Path().c_str(), flags);
  if (fd < 0) throw DosError(OpenErrorCode(errno), "open", path);
  return std::make_unique<HostFile>(fd, path);
}

std::unique_ptr<File> HostFileSystem::Create(const std::string& path) {
  Location loc = Locate(path, "create");
  if (loc.name.empty()) throw DosError(kPathNotFound, "create", path);
  CheckWritable(loc, "create", path);
  struct timespec before = TimeBeforeChange(loc);
  int fd = ::open(loc.Path().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw DosError(OpenErrorCode(errno), "create", path);
  if (loc.existing.empty()) NoteChange(loc.dir, before, "", loc.name);
  return std::make_unique<HostFile>(fd, path);
}

void HostFileSystem::Rename(const std::string& from, const std::string& to) {
  Location src = Locate(from, "rename");
  if (src.name.empty() || src.existing.empty()) {
    throw DosError(kFileNotFound, "rename", from);
  }
  Location dst = Locate(to, "rename");
  if (dst.name.empty() || !dst.existing.empty()) {
    throw DosError(kAccessDenied, "rename", from, "to " + to + ": the name is taken");
  }
  std::string target = dst.dir + "/" + dst.name;
  struct timespec dst_before = TimeBeforeChange(dst);
  struct timespec src_before = src.dir == dst.dir ? dst_before : TimeBeforeChange(src);
  long rc = ::syscall(SYS_renameat2, AT_FDCWD, src.Path().c_str(), AT_FDCWD,
                      target.c_str(), 1u /* RENAME_NOREPLACE */);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without no-replace renames: link and unlink keep the
    // same guarantee, since link never replaces.
    rc = ::link(src.Path().c_str(), target.c_str());
    if (rc == 0) rc = ::unlink(src.Path().c_str());
  }
  if (rc != 0) {
    int code = errno == ENOENT ? kFileNotFound
               : errno == ENOSPC ? kWriteFault
                                 : kAccessDenied;
    throw DosError(code, "rename", from, "to " + to);
  }
  if (src.dir == dst.dir) {
    NoteChange(src.dir, src_before, src.existing, dst.name);
  } else {
    NoteChange(src.dir, src_before, src.existing, "");
    NoteChange(dst.dir, dst_before, "", dst.name);
  }
}

void HostFileSystem::Replace(const std::string& from, const std::string& to) {
  Location src = Locate(from, "rename");
  if (src.name.empty() || src.existing.empty()) {
    throw DosError(kFileNotFound, "rename", from);
  }
  Location dst = Locate(to, "rename");
  if (dst.name.empty()) throw DosError(kPathNotFound, "rename", to);
  CheckWritable(dst, "rename", to);
  // The new file takes the place of the old one with its permissions.
  struct stat st, src_st;
  if (!dst.existing.empty() && StatLocated(dst, &st) &&
      !(StatLocated(src, &src_st) && (src_st.st_mode & 07777) == (st.st_mode & 07777))) {
    ::chmod(src.Path().c_str(), st.st_mode & 07777);
  }
  struct timespec dst_before = TimeBeforeChange(dst);
  struct timespec src_before = src.dir == dst.dir ? dst_before : TimeBeforeChange(src);
  if (::rename(src.Path().c_str(), dst.Path().c_str()) != 0) {
    throw DosError(errno == ENOSPC ? kWriteFault : kAccessDenied, "rename", from,
                   "to " + to);
  }
  std::string added = dst.existing.empty() ? dst.name : "";
  if (src.dir == dst.dir) {
    NoteChange(src.dir, src_before, src.existing, added);
  } else {
    NoteChange(src.dir, src_before, src.existing, "");
    NoteChange(dst.dir, dst_before, "", added);
  }
}

void HostFileSystem::Remove(const std::string& path) {
  Location loc = Locate(path, "erase");
  if (loc.name.empty() || loc.existing.empty()) {
    throw DosError(kFileNotFound, "erase", path);
  }
  CheckWritable(loc, "erase", path);
  struct timespec before = TimeBeforeChange(loc);
  if (::unlink(loc.Path().c_str()) != 0) {
    throw DosError(errno == ENOENT ? kFileNotFound : kAccessDenied, "erase", path);
  }
  NoteChange(loc.dir, before, loc.existing, "");
}

std::vector<std::string> HostFileSystem::Find(const std::string& dir,
                                              const std::string& pattern) {
  std::string prefix = dir;
  if (!prefix.empty() && !IsSeparator(prefix.back()) && prefix.back() != ':') {
    prefix += '\\';
  }
  Location loc = Locate(prefix + "x", "find");
  std::vector<std::string> names;
  DIR* d = ::opendir(loc.dir.c_str());
  if (d == nullptr) throw DosError(kPathNotFound, "find", dir + pattern);
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(pattern, name)) continue;
    // The listing's own file type where it gives one; a link (followed)
    // or an unknown type takes a stat.
    if (e->d_type != DT_REG) {
      struct stat st;
      if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
      if (!StatPath(loc.dir + "/" + name, &st) || !S_ISREG(st.st_mode)) continue;
    }
    names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void HostFileSystem::SyncAll(const std::string& dir) {
  std::string prefix = dir;
  if (!prefix.empty() && !IsSeparator(prefix.back()) && prefix.back() != ':') {
    prefix += '\\';
  }
  Location loc = Locate(prefix + "x", "flush");
  int fd = ::open(loc.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw DosError(kPathNotFound, "flush", dir);
  int rc = ::syncfs(fd);
  ::close(fd);
  if (rc != 0) throw DosError(kWriteFault, "flush", dir);
}

void HostFileSystem::SyncDir(const std::string& dir) {
  std::string prefix = dir;
  if (!prefix.empty() && !IsSeparator(prefix.back()) && prefix.back() != ':') {
    prefix += '\\';
  }
  Location loc = Locate(prefix + "x", "flush");
  int fd = ::open(loc.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw DosError(kPathNotFound, "flush", dir);
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) throw DosError(kWriteFault, "flush", dir);
}

namespace {

class HostLock : public Lock {
 public:
  explicit HostLock(int fd) : fd_(fd) {}
  ~HostLock() override { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Lock> HostFileSystem::TryLock(const std::string& path) {
  bool folder = path.empty() || IsSeparator(path.back()) || path.back() == ':';
  Location loc = Locate(folder ? path + "x" : path, "lock");
  if (!folder && (loc.name.empty() || loc.existing.empty())) {
    throw DosError(kFileNotFound, "lock", path);
  }
  // flock, not fcntl: a lock of the open file itself, which no other close
  // in the process can drop, and which works on a folder.
  int fd = ::open(folder ? loc.dir.c_str() : loc.Path().c_str(),
                  O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) throw DosError(OpenErrorCode(errno), "lock", path);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return nullptr;
    throw DosError(kGeneralFailure, "lock", path);
  }
  return std::make_unique<HostLock>(fd);
}

Date HostFileSystem::Today() {
  if (today_) return *today_;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}

bool HostFileSystem::Exists(const std::string& path) {
  Location loc = Locate(path, "find");
  return !loc.name.empty() && !loc.existing.empty();
}

void HostFileSystem::CheckCreatable(const std::string& path, const char* operation) {
  Location loc = Locate(path, operation);
  if (loc.name.empty()) throw DosError(kPathNotFound, operation, path);
  CheckWritable(loc, operation, path);
  // A new name needs a folder the process may write in; the kernel's own
  // answer, so that root and read-only mounts come out as they would.
  if (loc.existing.empty() && ::access(loc.dir.c_str(), W_OK | X_OK) != 0) {
    throw DosError(OpenErrorCode(errno), operation, path);
  }
}

std::string HostFileSystem::HostPath(const std::string& path) {
  bool folder = path.empty() || IsSeparator(path.back()) || path.back() == ':';
  try {
    Location loc = Locate(folder ? path + "x" : path, "find");
    return folder ? loc.dir : loc.Path();
  } catch (const DosError&) {
    return path;
  }
}

}  // namespace pelk
