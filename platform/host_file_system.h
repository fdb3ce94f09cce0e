// FileSystem on the Linux host. DOS paths map onto host folders:
// backslashes become "/", a drive letter X maps to the folder named by the
// environment variable PELK_DRIVE_X (as a DOS emulator mounts a folder as a
// drive), a path that begins with a backslash is taken on the drive whose
// folder holds the current directory, and a path that begins with "/" is a
// plain host path. Names are looked up without regard to letter case (an
// exact match wins). DOS's read-only attribute is the missing owner write
// permission, honoured even for root.
#pragma once

#include <sys/stat.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/file_system.h"

namespace pelk {

class HostFileSystem : public FileSystem {
 public:
  // `cwd` is the host folder that stands for the current directory;
  // `drives[i]` the host folder of drive 'A' + i, empty when unmapped.
  HostFileSystem(std::string cwd, std::array<std::string, 26> drives = {});

  // The process's current directory and the PELK_DRIVE_X variables; the
  // variable PELK_TODAY=YYYY-MM-DD, when set, fixes today's date.
  static std::unique_ptr<HostFileSystem> FromEnvironment();

  void SetToday(const Date& date) { today_ = date; }

  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> Create(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  std::vector<std::string> Find(const std::string& dir,
                                const std::string& pattern) override;
  Date Today() override;
  void SyncAll(const std::string& dir) override;
  void SyncDir(const std::string& dir) override;
  std::unique_ptr<Lock> TryLock(const std::string& path) override;
  bool Exists(const std::string& path) override;
  void CheckCreatable(const std::string& path, const char* operation) override;
  std::string HostPath(const std::string& path) override;

  // Where a DOS path leads on the host: the host folder (which exists), the
  // name in it as the program spelled it, and the host spelling of an
  // existing entry of that name (empty when none exists). Throws DosError 3
  // when a folder on the way is missing or a drive is not mapped.
  struct Location {
    std::string dir;
    std::string name;
    std::string existing;
    // What stat gave for the existing entry while it was looked up, when
    // that came for free (has_stat false otherwise).
    struct stat st {};
    bool has_stat = false;
    // The folder's time that the kept listing of it was checked against,
    // when the lookup of `name` needed the listing.
    std::optional<struct timespec> dir_time;
    std::string Path() const { return dir + "/" + (existing.empty() ? name : existing); }
  };
  Location Locate(const std::string& dos_path, const char* operation) const;

 private:
  // The names of one host folder, keyed by their lower-case form, and the
  // folder's modification time when they were read.
  struct Listing {
    struct timespec mtime {};
    bool valid = false;
    std::unordered_multimap<std::string, std::string> names;
  };
  // The answer of the last pass over a folder without a kept listing: the
  // host spelling (empty for none) of the name whose lower-case form is
  // `folded`, while the folder's time is `mtime`.
  struct Scan {
    std::string dir;
    std::string folded;
    struct timespec mtime {};
    std::string found;
  };
  // Host spelling of `name` in `dir`, empty when none. When `st` is given,
  // it receives the entry's stat (symbolic links followed) and *has_stat
  // tells whether it could be had without a further system call.
  // When the lookup needed the folder's listing, *listing_time receives the
  // folder time it was checked against; a lookup that asks for it (the last
  // part of a path) is answered from a kept listing of the folder.
  std::string FindEntry(const std::string& dir, const std::string& name,
                        struct stat* st = nullptr, bool* has_stat = nullptr,
                        std::optional<struct timespec>* listing_time = nullptr) const;
  // The folder's time before one of our own changes in loc.dir, for
  // NoteChange: the time its lookup just checked the listing against, or
  // else taken anew when a listing of the folder is kept, since NoteChange
  // needs it for nothing else.
  struct timespec TimeBeforeChange(const Location& loc) const;
  std::string FindInListing(const std::string& dir, const std::string& name, struct stat* st,
                            bool* has_stat,
                            std::optional<struct timespec>* listing_time) const;
  // The kept listing of `dir` when it was read at folder time `mtime`.
  const Listing* CurrentListing(const std::string& dir, const struct timespec& mtime) const;
  // Reads and keeps the listing of `dir`, whose time is `mtime`.
  const Listing* ReadListing(const std::string& dir, const struct timespec& mtime) const;
  // `name` when the listing holds it as it is, else the first spelling in
  // name order of those whose lower-case form is `folded` (empty for none).
  static std::string Spelling(const Listing& listing, const std::string& name,
                              const std::string& folded);
  static std::string ScanFor(const std::string& dir, const std::string& folded);
  struct timespec FolderTime(const std::string& dir) const;
  // Follows our own change of folder `dir` (a name removed and/or added) in
  // its listing; `before` is the folder's time just before the change.
  void NoteChange(const std::string& dir, const struct timespec& before,
                  const std::string& removed, const std::string& added);

  mutable std::unordered_map<std::string, Listing> listings_;
  mutable Scan last_scan_;
  std::string cwd_;
  std::array<std::string, 26> drives_;
  std::optional<Date> today_;
};

// Day of the week (0 Sunday) of a date of the Gregorian calendar.
int DayOfWeek(int year, int month, int day);

}  // namespace pelk
