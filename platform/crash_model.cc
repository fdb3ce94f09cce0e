/*
 * Records a folder tree as a crash would leave it, and rewrites the tree to match. The constructor
 * walks every folder under the root and counts each regular file as flushed. Files are identified
 * by device and inode number and each is held open, so a rename or hard link maps to the same file
 * number. TrackFile and the three flush calls then update either a file's saved bytes or a
 * folder's saved name list. Apply removes every file in the recorded folders and rebuilds them
 * from those saved states. After Apply every later call does nothing.
 */
#include "platform/crash_model.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "platform/host_file_system.h"

namespace pelk {
namespace {

// Resolves symbolic links, so the root that Relative compares against is in canonical form; a
// missing folder throws.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) {
    throw std::runtime_error("crash model: no folder " + path);
  }
  return buf;
}

// Names in a host folder, without "." and "..".
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) throw std::runtime_error("crash model: cannot read " + dir);
  // The directory is closed before returning, so callers get a plain list in whatever order
  // readdir gave.
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// Uses lstat, so a symbolic link to a file is not counted as a file, and Apply leaves such links
// alone.
bool IsFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void WriteWhole(const std::string& path, const Bytes& bytes, mode_t mode) {
  // O_EXCL fails if the name exists; Apply removes every file first, so each rebuilt name is free.
  // The file is created private and gets its final mode only after the data is written.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("crash model: cannot create " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("crash model: cannot write " + path);
    }
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, mode);
  ::close(fd);
}

}  // namespace

CrashModel::CrashModel(const HostFileSystem& host, std::string root)
    : host_(host), root_(RealPath(root)) {
  // The list grows while it is walked, giving a breadth-first pass; an index is used because
  // push_back invalidates iterators. With MAIN and INFO under the root, the list becomes "",
  // "MAIN", "INFO", and each entry is listed once.
  std::vector<std::string> folders = {""};
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string rel = folders[i];
    // Everything present at the start is saved with its current contents as flushed.
    flushed_names_[rel] = ListFolder(rel);
    for (const std::string& name : Entries(HostDir(rel))) {
      struct stat st;
      std::string path = HostDir(rel) + "/" + name;
      // lstat means a symbolic link to a folder is not followed, so folders outside the tree are
      // never recorded.
      if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        folders.push_back(rel.empty() ? name : rel + "/" + name);
      }
    }
  }
}

CrashModel::~CrashModel() {
  for (Inode& inode : inodes_) {
    if (inode.fd >= 0) ::close(inode.fd);
  }
}

std::string CrashModel::HostDir(const std::string& rel_dir) const {
  return rel_dir.empty() ? root_ : root_ + "/" + rel_dir;
}

bool CrashModel::Relative(const std::string& host_dir, std::string* rel) const {
  char buf[PATH_MAX];
  if (::realpath(host_dir.c_str(), buf) == nullptr) return false;
  std::string real = buf;
  if (real == root_) {
    rel->clear();
    return true;
  }
  // The trailing "/" stops root "/x/ab" from matching "/x/abc"; for "/x/ab/MAIN" the result is
  // "MAIN".
  if (real.rfind(root_ + "/", 0) != 0) return false;
  *rel = real.substr(root_.size() + 1);
  return true;
}

int CrashModel::Known(const std::string& host_path, bool flushed_now) {
  struct stat st;
  if (::lstat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  InodeKey key{st.st_dev, st.st_ino};
  // A file met again keeps its number and its saved bytes; only FileFlushed or AllFlushed update
  // them.
  if (auto it = by_key_.find(key); it != by_key_.end()) return it->second;
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("crash model: cannot open " + host_path);
  int id = static_cast<int>(inodes_.size());
  inodes_.push_back(Inode{fd, {}});
  by_key_[key] = id;
  // When flushed_now is false the saved bytes stay empty, so a created file whose name alone is
  // flushed comes back empty.
  if (flushed_now) inodes_[id].flushed = Contents(id);
  return id;
}

CrashModel::Names CrashModel::ListFolder(const std::string& rel_dir) {
  Names names;
  for (const std::string& name : Entries(HostDir(rel_dir))) {
    // A file the model has not met yet came from outside the runs it
    // watches: it counts as flushed.
    int id = Known(HostDir(rel_dir) + "/" + name, true);
    if (id >= 0) names[name] = id;
  }
  return names;
}

Bytes CrashModel::Contents(int file) const {
  int fd = inodes_[file].fd;
  struct stat st;
  if (::fstat(fd, &st) != 0) throw std::runtime_error("crash model: cannot stat a file");
  // Reads up to the size from fstat and stops early if the file shrank. pread leaves the program's
  // own file position untouched.
  Bytes bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) throw std::runtime_error("crash model: cannot read a file");
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

int CrashModel::TrackFile(const std::string& dos_path, bool created) {
  if (done_) return -1;
  HostFileSystem::Location loc = host_.Locate(dos_path, "open");
  std::string rel;
  // Returns -1 when the path does not name an existing file or its folder lies outside the root.
  if (loc.existing.empty() || !Relative(loc.dir, &rel)) return -1;
  // A file created now has no flushed data; one merely opened that the
  // model has not met yet came from outside and counts as flushed.
  return Known(loc.Path(), !created);
}

void CrashModel::FileFlushed(int file) {
  // -1 from TrackFile marks an untracked file, and its flush is ignored.
  if (done_ || file < 0) return;
  inodes_[file].flushed = Contents(file);
}

void CrashModel::FolderFlushed(const std::string& dos_dir) {
  // Located even when the model is done, for the error a missing folder
  // gives.
  HostFileSystem::Location loc = host_.LocateFolder(dos_dir, "flush");
  std::string rel;
  if (done_ || !Relative(loc.dir, &rel)) return;
  flushed_names_[rel] = ListFolder(rel);
}

void CrashModel::AllFlushed(const std::string& dos_dir) {
  host_.LocateFolder(dos_dir, "flush");
  if (done_) return;
  // Only folders met at construction are refreshed. Every known file is saved, including files
  // that no longer have a name.
  for (auto& [rel, names] : flushed_names_) names = ListFolder(rel);
  for (size_t i = 0; i < inodes_.size(); ++i) inodes_[i].flushed = Contents(static_cast<int>(i));
}

void CrashModel::Apply() {
  if (done_) return;
  done_ = true;
  // Every file goes; symbolic links and folders stay.
  for (const auto& [rel, names] : flushed_names_) {
    for (const std::string& name : Entries(HostDir(rel))) {
      std::string path = HostDir(rel) + "/" + name;
      if (IsFile(path) && ::unlink(path.c_str()) != 0) {
        throw std::runtime_error("crash model: cannot remove " + path);
      }
    }
  }
  // Then every flushed name comes back, a file met again as a hard link.
  std::map<int, std::string> made;
  for (const auto& [rel, names] : flushed_names_) {
    for (const auto& [name, id] : names) {
      std::string path = HostDir(rel) + "/" + name;
      if (auto it = made.find(id); it != made.end()) {
        if (::link(it->second.c_str(), path.c_str()) != 0) {
          throw std::runtime_error("crash model: cannot link " + path);
        }
        continue;
      }
      struct stat st;
      // Permissions are taken from the file as it is at the crash; 0644 is used if fstat fails.
      mode_t mode = ::fstat(inodes_[id].fd, &st) == 0 ? st.st_mode & 07777 : 0644;
      WriteWhole(path, inodes_[id].flushed, mode);
      made[id] = path;
    }
  }
  // Closing sets fd to -1, so the destructor skips these handles.
  for (Inode& inode : inodes_) {
    ::close(inode.fd);
    inode.fd = -1;
  }
}

}  // namespace pelk
