// HostFileSystem: what the replacement of a file needs from the host (see
// common/replace_file.h) — the program's own files created anew, the file a
// symbolic link leads to, and a new file put in an old one's place as the
// same file to its users: owner, group and permission bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/host_detail.h"
#include "platform/host_file_system.h"

namespace pelk {

using namespace host_detail;

namespace {

// Gives the open file `fd` (status `now`) the owner, group and permission
// bits of `old`. A process that may not give a file away still sets the
// group when it belongs to it; what it may not set stays as created.
void TakeIdentity(int fd, const struct stat& now, const struct stat& old) {
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  // After the owner: a change of owner clears the set-id bits.
  (void)::fchmod(fd, old.st_mode & 07777);
}

bool SameIdentity(const struct stat& now, const struct stat& old) {
  return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace

std::unique_ptr<File> HostFileSystem::CreateFresh(const std::string& path) {
  Location loc = Locate(path, "create");
  if (loc.name.empty()) throw DosError(kPathNotFound, "create", path);
  CheckNamesInside(loc, "create", path);
  struct timespec before = TimeBeforeChange(loc);
  if (!loc.existing.empty()) {
    // Whatever is in the way goes, whatever it is: a leftover file, a link
    // (never followed), an empty folder.
    struct stat st;
    bool folder = ::lstat(loc.Path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if ((folder ? ::rmdir(loc.Path().c_str()) : ::unlink(loc.Path().c_str())) != 0) {
      throw DosError(kAccessDenied, "create", path,
                     (folder ? "a folder is in the way: " : "cannot remove ") + loc.existing);
    }
  }
  int fd = ::open((loc.dir + "/" + loc.name).c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    NoteChange(loc.dir, before, loc.existing, "");
    throw DosError(OpenErrorCode(err), "create", path);
  }
  NoteChange(loc.dir, before, loc.existing, loc.name);
  return MakeHostFile(fd, path);
}

void HostFileSystem::Replace(const std::string& from, const std::string& to) {
  Location src = Locate(from, "rename");
  if (src.name.empty() || src.existing.empty()) {
    throw DosError(kFileNotFound, "rename", from);
  }
  Location dst = Locate(to, "rename");
  if (dst.name.empty()) throw DosError(kPathNotFound, "rename", to);
  CheckNamesInside(src, "rename", from);
  CheckNamesInside(dst, "rename", to);
  if (dst.is_link) {
    throw DosError(kAccessDenied, "rename", from,
                   "to " + to + ": a symbolic link, whose file is to be replaced");
  }
  CheckWritable(dst, "rename", to);
  struct stat old_st;
  bool has_old = !dst.existing.empty() && StatLocated(dst, &old_st);
  // The new file is our own, never a link; it takes the old one's identity
  // before it takes its place (opened for that only when it differs).
  struct stat new_st;
  if (::lstat(src.Path().c_str(), &new_st) != 0) {
    throw DosError(OpenErrorCode(errno), "rename", from);
  }
  if (!S_ISREG(new_st.st_mode)) throw DosError(kAccessDenied, "rename", from, "not a regular file");
  if (has_old && !SameIdentity(new_st, old_st)) {
    int fd = ::open(src.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw DosError(OpenErrorCode(errno), "rename", from);
    if (::fstat(fd, &new_st) != 0 || !S_ISREG(new_st.st_mode)) {
      ::close(fd);
      throw DosError(kAccessDenied, "rename", from, "not a regular file");
    }
    TakeIdentity(fd, new_st, old_st);
    ::close(fd);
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

FileSystem::Target HostFileSystem::ReplacementTarget(const std::string& path) {
  Location loc = Locate(path, "rename");
  if (loc.name.empty()) throw DosError(kPathNotFound, "rename", path);
  CheckNamesInside(loc, "rename", path);
  if (loc.existing.empty()) return Target{path, false};
  struct stat st;
  if (!loc.is_link) {
    if (!StatLocated(loc, &st)) throw DosError(kFileNotFound, "rename", path);
    CheckWritable(loc, "rename", path);
    return Target{path, st.st_nlink > 1};
  }
  const std::string real = RealPath(loc.Path());
  if (real.empty()) {
    throw DosError(kFileNotFound, "rename", path, "a symbolic link to a missing file");
  }
  if (!Within(real, loc.root)) {
    throw DosError(kAccessDenied, "rename", path,
                   "a symbolic link to " + real + ", outside the folder of drive " +
                       static_cast<char>('A' + loc.drive) + ": (" + loc.root + ")");
  }
  if (!StatPath(real, &st) || !S_ISREG(st.st_mode)) {
    throw DosError(kAccessDenied, "rename", path,
                   "a symbolic link to " + real + ", not a regular file");
  }
  return Target{DosPathOf(real, loc, path), st.st_nlink > 1};
}

std::string HostFileSystem::DosPathOf(const std::string& real, const Location& loc,
                                      const std::string& dos_path) const {
  // The names below the drive's root.
  std::vector<std::string> names = SplitHostPath(real.substr(loc.root == "/" ? 0 : loc.root.size()));
  std::string result;
  std::vector<std::string> cwd_below;
  if (loc.drive >= 0) {
    result = std::string(1, static_cast<char>('A' + loc.drive)) + ":\\";
  } else {
    // No drive: a path from the current directory, climbing by name.
    cwd_below = *CwdBelow("/");
    size_t common = 0;
    while (common < cwd_below.size() && common + 1 < names.size() &&
           cwd_below[common] == names[common]) {
      ++common;
    }
    for (size_t k = common; k < cwd_below.size(); ++k) result += "..\\";
    names.erase(names.begin(), names.begin() + static_cast<ptrdiff_t>(common));
    if (result.empty() && names.front().size() >= 2 && names.front()[1] == ':') result = ".\\";
  }
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].find('\\') != std::string::npos) {
      throw DosError(kAccessDenied, "rename", dos_path,
                     "a symbolic link to " + real + ", which no DOS path can name");
    }
    result += names[k] + (k + 1 < names.size() ? "\\" : "");
  }
  // A name that ends in a dot keeps it: a final dot alone is dropped.
  if (!result.empty() && result.back() == '.') result += '.';
  return result;
}

}  // namespace pelk
