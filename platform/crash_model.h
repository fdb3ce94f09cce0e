// What a power cut leaves of a folder tree on the host, for crash tests
// (after LevelDB's fault-injection environment). A FaultFileSystem with a
// crash model attached tells the model about every file it opens or creates
// and every flush; after a crash, Apply() rewrites the tree to what the disk
// would hold:
//  - every file's data as of its last flush (File::Sync, or SyncAll of its
//    file system); a file never flushed since it was created is empty;
//  - every folder's names as of its last flush (SyncDir, or SyncAll): a
//    file created, renamed or removed since comes back as it was then;
//  - everything that existed when the model started counts as flushed.
// Files are known by their inode, not their name: a file that was flushed
// and then renamed without a folder flush comes back under its old name
// with its flushed data; a rename over a file that was not folder-flushed
// brings the old file back; hard links stay links. A cross-folder rename is
// two folder changes: a file moved from MAIN to INFO survives under both
// names when only INFO was flushed, and under none when only MAIN was.
//
// Limits: the model drops every write and name change that was not flushed,
// where a real disk may keep any of them (the kernel writes back on its own
// time, and a journaling file system commits a rename with whatever else is
// in its transaction); it neither tears a write in the middle nor reorders
// flushed writes. Permissions are taken as they are at the crash. Folders
// are neither created nor removed (the program never does either); symbolic
// links and anything outside the tree are left alone. Every file's flushed
// contents are kept in memory: meant for small boards.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace pelk {

class HostFileSystem;

class CrashModel {
 public:
  // Starts the model on the host folder `root`, which `host` (the file
  // system the FaultFileSystem wraps) holds: everything in it is flushed.
  CrashModel(const HostFileSystem& host, std::string root);
  ~CrashModel();
  CrashModel(const CrashModel&) = delete;
  CrashModel& operator=(const CrashModel&) = delete;

  // The model's number for the file a DOS path names, just opened or
  // created (`created`: a new file has no flushed data), or -1 when it lies
  // outside the tree.
  int TrackFile(const std::string& dos_path, bool created);
  // A flush of a file's data, of a folder's names (a DOS folder prefix, ""
  // for the current folder), and of the whole file system that holds a DOS
  // folder. A folder that does not exist throws DosError 3, as the flush
  // would.
  void FileFlushed(int file);
  void FolderFlushed(const std::string& dos_dir);
  void AllFlushed(const std::string& dos_dir);

  // Rewrites the tree to what a power cut now would leave. The model is
  // done afterwards: later calls do nothing.
  void Apply();

 private:
  using InodeKey = std::pair<dev_t, ino_t>;
  struct Inode {
    int fd = -1;  // held open so that the inode number is never reused
    Bytes flushed;
  };
  // Folder (relative to the root, "" for the root itself) -> name -> file.
  using Names = std::map<std::string, int>;

  // The file at a host path, known from now on (`flushed_now`: its present
  // contents count as flushed when it is met for the first time); -1 when
  // there is no regular file.
  int Known(const std::string& host_path, bool flushed_now);
  // The regular files of a host folder, by name.
  Names ListFolder(const std::string& rel_dir);
  Bytes Contents(int file) const;
  // The path of a host folder relative to the root; false when outside.
  bool Relative(const std::string& host_dir, std::string* rel) const;
  std::string HostDir(const std::string& rel_dir) const;

  const HostFileSystem& host_;
  std::string root_;
  bool done_ = false;
  std::map<InodeKey, int> by_key_;
  std::vector<Inode> inodes_;
  std::map<std::string, Names> flushed_names_;
};

}  // namespace pelk
