// FileSystem on the Linux host. DOS paths map onto host folders: "\" and
// "/" are separators, a drive letter X maps to the folder named by the
// environment variable PELK_DRIVE_X (as a DOS emulator mounts a folder as a
// drive), a path that begins with a separator is taken on the drive whose
// folder holds the current directory, and "." and ".." are applied by name,
// ".." staying at the drive's root (dos_path.h). Without a mapping that holds
// the current directory, relative paths are taken on the host's "/". Names
// are looked up without regard to letter case (an exact match wins). DOS's
// read-only attribute is the missing owner write permission, honoured even
// for root.
//
// Containment: nothing is created, written, renamed or removed outside the
// folder of the drive a path lies on, even through symbolic links (error 5
// with the reason); reading through them is fine. Only names taken in by
// CommandLinePath are host paths, and those are only read. Files read as data
// must be regular files: a FIFO, a device or a socket is refused at open
// (error 5) without being read or waited on.
#pragma once

#include <sys/stat.h>

#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <set>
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
  // variable PELK_TODAY=YYYY-MM-DD, when set and not empty, fixes today's
  // date. A PELK_TODAY that is not a date from 1980-01-01 to 2107-12-31 ends
  // the program (a line on `err`, ProgramExit 1). A PELK_DRIVE_X whose folder
  // does not exist is reported on `err` only when a path on that drive is
  // used (then run-time error 3), so a run that never touches the drive
  // does not fail.
  static std::unique_ptr<HostFileSystem> FromEnvironment(std::ostream& err);

  void SetToday(const Date& date) { today_ = date; }
  // Where a drive mapping to a missing folder is reported, once per drive.
  void SetWarnings(std::ostream* err) { warnings_ = err; }

  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> Create(const std::string& path) override;
  std::unique_ptr<File> CreateFresh(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  Target ReplacementTarget(const std::string& path) override;
  void Remove(const std::string& path) override;
  std::vector<std::string> Find(const std::string& dir,
                                const std::string& pattern) override;
  std::vector<std::string> ListNames(const std::string& dir) override;
  Date Today() override;
  void SyncAll(const std::vector<std::string>& dirs) override;
  void SyncDir(const std::string& dir) override;
  std::unique_ptr<Lock> TryLock(const std::string& path) override;
  bool Exists(const std::string& path) override;
  // An absolute host path ("/srv/bbs/tavi/tavi.cfg") is taken as it is and
  // only read; any other name is a DOS path.
  std::string CommandLinePath(const std::string& name) override;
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
    // The host folder of the path's drive ("/" when no mapping holds the
    // current directory) and the drive (-1 for the host's "/").
    std::string root = "/";
    int drive = -1;
    // A folder on the way is a symbolic link; the existing entry is one.
    bool via_link = false;
    bool is_link = false;
    // A host path taken in by CommandLinePath: only read.
    bool host_name = false;
    std::string Path() const {
      return (dir == "/" ? "" : dir) + "/" + (existing.empty() ? name : existing);
    }
  };
  Location Locate(const std::string& dos_path, const char* operation) const;
  // The folder `dir` (a DOS folder path, with or without its closing
  // separator) located as Locate locates a file in it.
  Location LocateFolder(const std::string& dir, const char* operation) const;

 private:
  // A drive's mapping: the folder as given and its real path, empty while
  // it is not an existing folder.
  struct Drive {
    std::string given;
    std::string folder;
  };
  // The host folder of a drive; throws 3 (with the reason, and a line on the
  // warnings stream) when it is not mapped or its folder does not exist.
  const std::string& DriveFolder(int drive, const char* operation,
                                 const std::string& dos_path) const;
  // One line on the warnings stream, once, when the drive is mapped to a
  // folder that does not exist.
  void WarnMissingFolder(int drive) const;
  // The names of the folders from `root` down to the current directory, when
  // it lies in `root`.
  std::optional<std::vector<std::string>> CwdBelow(const std::string& root) const;
  Location LocateHostName(const std::string& host_path, const char* operation) const;
  // Why writing at `host_path` (followed through links) would leave the
  // folder of loc's drive, or "" when it would not.
  std::string OutsideDrive(const Location& loc, const std::string& host_path) const;
  // Throws 5 unless names may change in loc.dir (create, rename, remove).
  void CheckNamesInside(const Location& loc, const char* operation,
                        const std::string& dos_path) const;
  // Why the data of the located file may not be written, or "".
  std::string WriteRefusal(const Location& loc) const;
  // A DOS path that leads to `real`, a real host path inside loc's drive.
  std::string DosPathOf(const std::string& real, const Location& loc,
                        const std::string& dos_path) const;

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
  std::array<Drive, 26> drives_;
  // The drive whose folder holds the current directory (the deepest one,
  // when mapped folders nest), -1 for none.
  int cwd_drive_ = -1;
  // The root that relative paths start from, and the names of the folders
  // from it down to the current directory.
  std::string cwd_root_;
  std::vector<std::string> cwd_names_;
  std::set<std::string> host_names_;
  std::optional<Date> today_;
  std::ostream* warnings_ = nullptr;
  mutable std::array<bool, 26> warned_{};
};

// Day of the week (0 Sunday) of a date of the Gregorian calendar.
int DayOfWeek(int year, int month, int day);

// A date as PELK_TODAY gives it, "YYYY-MM-DD": a real calendar date from
// 1980-01-01 to 2107-12-31 (what DOS can hold), else nullopt.
std::optional<Date> ParseDateSetting(const std::string& text);

}  // namespace pelk
