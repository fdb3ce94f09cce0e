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
#include "platform/dos_path.h"
#include "platform/host_detail.h"

namespace pelk {

namespace host_detail {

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
    case ELOOP:
    case ENXIO:
    case EEXIST: return kAccessDenied;
    default: return kGeneralFailure;  // an I/O error: never "not there"
  }
}

namespace {

class HostFile : public File {
 public:
  HostFile(int fd, std::string path, std::string write_refusal)
      : fd_(fd), path_(std::move(path)), write_refusal_(std::move(write_refusal)) {}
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
    CheckWritable("write");
    size_t done = 0;
    while (done < buf.size()) {
      ssize_t n = ::write(fd_, buf.data() + done, buf.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw DosError(kWriteFault, "write", path_);
      done += static_cast<size_t>(n);
    }
    unsent_ += buf.size();
    if (unsent_ >= kWritebackChunk) StartWriteback();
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
    CheckWritable("truncate");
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
    // Tiny files are left to the one flush of everything: a write-back
    // started for each of them costs more than it saves. From 16 KB it pays:
    // a conversion's last phase writes scores of files of some 50 KB, which
    // the flush before its commit would otherwise wait for.
    if (unsent_ >= kWritebackAtClose) StartWriteback();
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
  void CheckWritable(const char* operation) const {
    if (!write_refusal_.empty()) throw DosError(kAccessDenied, operation, path_, write_refusal_);
  }
  // Has the kernel begin to write what was written so far to the disk,
  // without waiting for it: the flush that a crash-safe update needs before
  // it commits then finds most of it done, as the run went on meanwhile.
  // A hint only; nothing depends on it.
  void StartWriteback() {
    unsent_ = 0;
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  static constexpr size_t kWritebackChunk = size_t{1} << 20;
  static constexpr size_t kWritebackAtClose = size_t{16} << 10;

  int fd_;
  std::string path_;
  std::string write_refusal_;
  size_t unsent_ = 0;  // bytes written since the last StartWriteback
};

}  // namespace

std::unique_ptr<File> MakeHostFile(int fd, std::string path, std::string write_refusal) {
  return std::make_unique<HostFile>(fd, std::move(path), std::move(write_refusal));
}

int OpenRegular(const std::string& host_path, int flags, const char* operation,
                const std::string& dos_path, mode_t mode) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer. It changes
  // nothing for the regular files that get past the check.
  int fd = ::open(host_path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) throw DosError(OpenErrorCode(errno), operation, dos_path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw DosError(kAccessDenied, operation, dos_path, "not a regular file");
  }
  return fd;
}

bool StatPath(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st) == 0;
}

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
  if (!S_ISREG(st.st_mode)) {
    throw DosError(kAccessDenied, operation, dos_path, "not a regular file");
  }
}

bool Within(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? real : "";
}

std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace host_detail

using namespace host_detail;

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

std::string StripSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A DOS path as it may appear in a report: NUL characters shown as "?".
std::string Printable(std::string path) {
  std::replace(path.begin(), path.end(), '\0', '?');
  return path;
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
}  // namespace

HostFileSystem::HostFileSystem(std::string cwd, std::array<std::string, 26> drives) {
  // Real paths, so that whether a folder lies inside a drive's folder can be
  // told from the names alone.
  cwd = StripSlashes(std::move(cwd));
  std::string real = RealPath(cwd);
  cwd_ = real.empty() ? cwd : real;
  size_t deepest = 0;
  for (int i = 0; i < 26; ++i) {
    Drive& d = drives_[i];
    d.given = StripSlashes(std::move(drives[i]));
    if (d.given.empty() || !IsDirectory(d.given)) continue;
    d.folder = RealPath(d.given);
    if (!d.folder.empty() && Within(cwd_, d.folder) &&
        (cwd_drive_ < 0 || d.folder.size() > deepest)) {
      cwd_drive_ = i;
      deepest = d.folder.size();
    }
  }
  // Most paths are taken from the current directory: its names are kept.
  cwd_root_ = cwd_drive_ >= 0 ? drives_[cwd_drive_].folder : "/";
  cwd_names_ = SplitHostPath(cwd_.substr(cwd_root_ == "/" ? 0 : cwd_root_.size()));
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

const std::string& HostFileSystem::DriveFolder(int drive, const char* operation,
                                               const std::string& dos_path) const {
  const Drive& d = drives_[drive];
  const char letter = static_cast<char>('A' + drive);
  const std::string var = std::string("PELK_DRIVE_") + letter;
  if (d.given.empty()) {
    throw DosError(kPathNotFound, operation, dos_path,
                   std::string("drive ") + letter + ": is not mapped; set " + var +
                       " to its host folder");
  }
  if (d.folder.empty()) {
    WarnMissingFolder(drive);
    throw DosError(kPathNotFound, operation, dos_path,
                   var + " names " + d.given + ", which is not an existing folder");
  }
  return d.folder;
}

void HostFileSystem::WarnMissingFolder(int drive) const {
  const Drive& d = drives_[drive];
  if (warnings_ == nullptr || warned_[drive] || d.given.empty() || !d.folder.empty()) return;
  warned_[drive] = true;
  const char letter = static_cast<char>('A' + drive);
  *warnings_ << "pelkutls: PELK_DRIVE_" << letter << " names " << d.given
             << ", which is not an existing folder; set it to the folder your DOS emulator "
                "mounts as drive "
             << letter << ":\n";
}

std::optional<std::vector<std::string>> HostFileSystem::CwdBelow(const std::string& root) const {
  if (root == cwd_root_) return cwd_names_;
  if (!Within(cwd_, root)) return std::nullopt;
  return SplitHostPath(cwd_.substr(root == "/" ? 0 : root.size()));
}

HostFileSystem::Location HostFileSystem::LocateHostName(const std::string& host_path,
                                                        const char* operation) const {
  Location loc;
  loc.host_name = true;
  size_t slash = host_path.find_last_of('/');
  loc.dir = slash == 0 ? "/" : host_path.substr(0, slash);
  loc.name = host_path.substr(slash + 1);
  if (!IsDirectory(loc.dir)) throw DosError(kPathNotFound, operation, host_path);
  if (!loc.name.empty()) {
    loc.existing = FindEntry(loc.dir, loc.name, &loc.st, &loc.has_stat, &loc.dir_time);
  }
  return loc;
}

HostFileSystem::Location HostFileSystem::Locate(const std::string& dos_path,
                                                const char* operation) const {
  if (!host_names_.empty() && host_names_.count(dos_path) > 0) {
    return LocateHostName(dos_path, operation);
  }
  // A NUL would cut the host path short where the program cannot see it.
  if (dos_path.find('\0') != std::string::npos) {
    throw DosError(kPathNotFound, operation, Printable(dos_path), "the path holds a NUL character");
  }
  DosPath path = ParseDosPath(dos_path);
  Location loc;
  if (path.drive != '\0') {
    loc.drive = path.drive - 'A';
    loc.root = DriveFolder(loc.drive, operation, dos_path);
  } else if (path.rooted) {
    if (cwd_drive_ < 0) {
      // Perhaps the drive meant to hold it is mapped to a missing folder.
      for (int i = 0; i < 26; ++i) WarnMissingFolder(i);
      throw DosError(kPathNotFound, operation, dos_path,
                     "a path from a drive's root, but no PELK_DRIVE_X folder holds the "
                     "current directory");
    }
    loc.drive = cwd_drive_;
    loc.root = drives_[cwd_drive_].folder;
  } else if (cwd_drive_ >= 0) {
    loc.drive = cwd_drive_;
    loc.root = drives_[cwd_drive_].folder;
  }
  // A relative path starts from the current directory's place on its drive
  // (the drive's root when the current directory lies elsewhere).
  std::optional<std::vector<std::string>> cwd_below = CwdBelow(loc.root);
  std::vector<std::string> names =
      ResolveDosParts(cwd_below ? *cwd_below : std::vector<std::string>{}, path);
  size_t folders = path.folder ? names.size() : names.size() - 1;

  // The host path is built from the resolved names alone, so it holds no
  // "..": only a symbolic link on the way can lead out of the drive's
  // folder, and those are noted for the checks of changes. The folders down
  // to the current directory are known to exist as they are spelled.
  std::string dir = loc.root == "/" ? "" : loc.root;
  size_t k = 0;
  if (cwd_below) {
    for (; k < folders && k < cwd_below->size() && names[k] == (*cwd_below)[k]; ++k) {
      dir += "/" + names[k];
    }
  }
  for (; k < folders; ++k) {
    struct stat st;
    bool has_stat = false;
    std::string entry = FindEntry(dir.empty() ? "/" : dir, names[k], &st, &has_stat);
    if (entry.empty()) throw DosError(kPathNotFound, operation, dos_path);
    dir += "/" + entry;
    if (!has_stat && ::lstat(dir.c_str(), &st) != 0) {
      throw DosError(kPathNotFound, operation, dos_path);
    }
    if (S_ISLNK(st.st_mode)) {
      loc.via_link = true;
      if (!StatPath(dir, &st)) throw DosError(kPathNotFound, operation, dos_path);
    }
    if (!S_ISDIR(st.st_mode)) throw DosError(kPathNotFound, operation, dos_path);
  }
  loc.dir = dir.empty() ? "/" : dir;
  if (!path.folder) {
    loc.name = names.back();
    if (loc.name.size() > 1 && loc.name.back() == '.') loc.name.pop_back();
    // "..." loses its last dot to the rule above; what is left is no name.
    if (loc.name == "." || loc.name == "..") throw DosError(kPathNotFound, operation, dos_path);
    loc.existing = FindEntry(loc.dir, loc.name, &loc.st, &loc.has_stat, &loc.dir_time);
    if (!loc.existing.empty() && !loc.has_stat) {
      struct stat st;
      if (::lstat(loc.Path().c_str(), &st) == 0) {
        loc.is_link = S_ISLNK(st.st_mode);
        if (!loc.is_link) {
          loc.st = st;
          loc.has_stat = true;
        }
      }
    }
  }
  return loc;
}

HostFileSystem::Location HostFileSystem::LocateFolder(const std::string& dir,
                                                      const char* operation) const {
  std::string prefix = dir;
  if (!prefix.empty() && !IsSeparator(prefix.back()) && prefix.back() != ':') prefix += '\\';
  // A name is looked up in the folder too, and that matters for speed: a
  // lookup of a missing name passes over the folder, and a second one in
  // the folder unchanged keeps a listing of it, which our own renames then
  // keep current. A reorder's first rename target in a folder is often that
  // second lookup; without this one, every rename target in a folder of
  // thousands of names was a pass of its own (PFORDER on the largest board
  // took a second of processor time instead of some 30 ms).
  return Locate(prefix + "x", operation);
}

std::string HostFileSystem::OutsideDrive(const Location& loc, const std::string& host_path) const {
  std::string real = RealPath(host_path);
  if (real.empty()) return "it leads to a missing file";
  if (Within(real, loc.root)) return "";
  return "it leads to " + real + ", outside the folder of drive " +
         static_cast<char>('A' + loc.drive) + ": (" + loc.root + ")";
}

void HostFileSystem::CheckNamesInside(const Location& loc, const char* operation,
                                      const std::string& dos_path) const {
  if (loc.host_name) {
    throw DosError(kAccessDenied, operation, dos_path,
                   "a file named on the command line is only read");
  }
  if (loc.drive < 0 || !loc.via_link) return;
  std::string why = OutsideDrive(loc, loc.dir);
  if (!why.empty()) throw DosError(kAccessDenied, operation, dos_path, why);
}

std::string HostFileSystem::WriteRefusal(const Location& loc) const {
  if (loc.host_name) return "a file named on the command line is only read";
  if (loc.drive < 0 || (!loc.via_link && !loc.is_link)) return "";
  return OutsideDrive(loc, loc.Path());
}

std::string HostFileSystem::CommandLinePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') host_names_.insert(name);
  return name;
}

std::unique_ptr<File> HostFileSystem::Open(const std::string& path, OpenMode mode) {
  Location loc = Locate(path, "open");
  if (loc.name.empty() || loc.existing.empty()) {
    throw DosError(kFileNotFound, "open", path);
  }
  struct stat st;
  if (!StatLocated(loc, &st)) throw DosError(kFileNotFound, "open", path);
  if (S_ISDIR(st.st_mode)) throw DosError(kAccessDenied, "open", path);
  if (!S_ISREG(st.st_mode)) throw DosError(kAccessDenied, "open", path, "not a regular file");
  if (mode == OpenMode::kReadWrite && (st.st_mode & S_IWUSR) == 0) {
    throw DosError(kAccessDenied, "open", path);
  }
  int fd = OpenRegular(loc.Path(), mode == OpenMode::kReadWrite ? O_RDWR : O_RDONLY, "open", path);
  // Record files are opened for writing even where they are only read: a
  // file that must not be written through is refused at its first write.
  return MakeHostFile(fd, path, mode == OpenMode::kReadWrite ? WriteRefusal(loc) : "");
}

std::unique_ptr<File> HostFileSystem::Create(const std::string& path) {
  Location loc = Locate(path, "create");
  if (loc.name.empty()) throw DosError(kPathNotFound, "create", path);
  int flags = O_RDWR | O_CREAT | O_TRUNC;
  if (loc.existing.empty()) {
    CheckNamesInside(loc, "create", path);
    flags |= O_NOFOLLOW;
  } else {
    struct stat st;
    if (!StatLocated(loc, &st)) {
      throw DosError(kAccessDenied, "create", path, "a symbolic link to a missing file");
    }
    CheckWritable(loc, "create", path);
    std::string refusal = WriteRefusal(loc);
    if (!refusal.empty()) throw DosError(kAccessDenied, "create", path, refusal);
  }
  struct timespec before = TimeBeforeChange(loc);
  int fd = OpenRegular(loc.Path(), flags, "create", path, 0666);
  if (loc.existing.empty()) NoteChange(loc.dir, before, "", loc.name);
  return MakeHostFile(fd, path);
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
  CheckNamesInside(src, "rename", from);
  CheckNamesInside(dst, "rename", to);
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

void HostFileSystem::Remove(const std::string& path) {
  Location loc = Locate(path, "erase");
  if (loc.name.empty() || loc.existing.empty()) {
    throw DosError(kFileNotFound, "erase", path);
  }
  CheckNamesInside(loc, "erase", path);
  CheckWritable(loc, "erase", path);
  struct timespec before = TimeBeforeChange(loc);
  if (::unlink(loc.Path().c_str()) != 0) {
    throw DosError(errno == ENOENT ? kFileNotFound : kAccessDenied, "erase", path);
  }
  NoteChange(loc.dir, before, loc.existing, "");
}

std::vector<std::string> HostFileSystem::Find(const std::string& dir,
                                              const std::string& pattern) {
  Location loc = LocateFolder(dir, "find");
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

std::vector<std::string> HostFileSystem::ListNames(const std::string& dir) {
  Location loc = LocateFolder(dir, "find");
  std::vector<std::string> names;
  DIR* d = ::opendir(loc.dir.c_str());
  if (d == nullptr) throw DosError(kPathNotFound, "find", dir);
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  return names;
}

void HostFileSystem::SyncAll(const std::vector<std::string>& dirs) {
  std::vector<dev_t> flushed;
  for (const std::string& dir : dirs) {
    Location loc = LocateFolder(dir, "flush");
    int fd = ::open(loc.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw DosError(kPathNotFound, "flush", dir);
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (known && std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end()) {
      ::close(fd);
      continue;
    }
    int rc = ::syncfs(fd);
    ::close(fd);
    if (rc != 0) throw DosError(kWriteFault, "flush", dir);
    if (known) flushed.push_back(st.st_dev);
  }
}

void HostFileSystem::SyncDir(const std::string& dir) {
  Location loc = LocateFolder(dir, "flush");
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
  Location loc = folder ? LocateFolder(path, "lock") : Locate(path, "lock");
  if (!folder && (loc.name.empty() || loc.existing.empty())) {
    throw DosError(kFileNotFound, "lock", path);
  }
  // flock, not fcntl: a lock of the open file itself, which no other close
  // in the process can drop, and which works on a folder. A FIFO under the
  // name must not make the open wait.
  int fd = ::open(folder ? loc.dir.c_str() : loc.Path().c_str(),
                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (folder ? O_DIRECTORY : 0));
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
  // What lies outside the drive's folder is never written: refused here as
  // the write would be refused.
  if (loc.existing.empty()) {
    CheckNamesInside(loc, operation, path);
  } else if (std::string refusal = WriteRefusal(loc); !refusal.empty()) {
    throw DosError(kAccessDenied, operation, path, refusal);
  }
  // A new name needs a folder the process may write in; the kernel's own
  // answer, so that root and read-only mounts come out as they would.
  if (loc.existing.empty() && ::access(loc.dir.c_str(), W_OK | X_OK) != 0) {
    throw DosError(OpenErrorCode(errno), operation, path);
  }
}

std::string HostFileSystem::HostPath(const std::string& path) {
  bool folder = path.empty() || IsSeparator(path.back()) || path.back() == ':';
  try {
    Location loc = folder ? LocateFolder(path, "find") : Locate(path, "find");
    return folder ? loc.dir : loc.Path();
  } catch (const DosError&) {
    return path;
  }
}

}  // namespace pelk
