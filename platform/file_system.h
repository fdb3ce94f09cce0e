// The platform layer's file interface. Every file operation of the program
// goes through a FileSystem, which speaks DOS: paths are DOS paths as the
// configuration composes them (a directory prefix such as "C:\BBS\" or
// "MAIN\" followed by a file name), names are matched without regard to
// letter case, a name ending in a dot is the file with an empty extension,
// rename never replaces a file, and a failure throws DosError with the DOS
// error number. HostFileSystem maps this onto a Linux folder tree;
// FaultFileSystem wraps any FileSystem and makes a chosen operation fail.
// Only names given on the command line may be host paths, and only after
// CommandLinePath has taken them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pelk {

using Bytes = std::vector<uint8_t>;

// An open file. Every method throws DosError on failure.
class File {
 public:
  virtual ~File() = default;

  // Reads up to buf.size() bytes from the current position; returns how many
  // were read (0 at the end of the file).
  virtual size_t ReadSome(std::span<uint8_t> buf) = 0;
  // Reads exactly buf.size() bytes; a shorter read fails with error 100.
  void ReadExact(std::span<uint8_t> buf);
  // Reads until buf is full or the file ends; returns how many were read.
  size_t ReadUpTo(std::span<uint8_t> buf);
  // Writes all of buf at the current position; a failure (disk full
  // included) is error 101.
  virtual void Write(std::span<const uint8_t> buf) = 0;
  virtual void Seek(uint64_t position) = 0;
  virtual uint64_t Position() = 0;
  virtual uint64_t Size() = 0;
  // Cuts the file at the current position.
  virtual void Truncate() = 0;
  // Forces written data to the disk (before a rename puts the file in place).
  virtual void Sync() = 0;
  // Closes the file; a later call does nothing. The destructor closes too,
  // but swallows errors: call Close() where a failure must be seen.
  virtual void Close() = 0;
  // The DOS path the file was opened by, for error reports.
  virtual const std::string& path() const = 0;
};

enum class OpenMode {
  kRead,       // text files that are only read
  kReadWrite,  // record files: fails with 5 on a read-only file
};

// A kernel lock, held while the object lives. The kernel also releases it
// when the process dies, so a killed run never leaves a lock behind.
class Lock {
 public:
  virtual ~Lock() = default;
};

struct Date {
  int year = 1992;      // four digits
  int month = 1;        // 1 to 12
  int day = 1;          // 1 to 31
  int day_of_week = 3;  // 0 Sunday, 1 Monday, ... 6 Saturday
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file (found without regard to letter case).
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
  // Creates a file for reading and writing, emptying an existing one. An
  // existing file under another letter case is replaced and keeps its
  // spelling. A read-only existing file fails with 5.
  virtual std::unique_ptr<File> Create(const std::string& path) = 0;
  // Creates one of the program's own files (a temporary name) anew: whatever
  // is in the way under that name, in any letter case (a file, a symbolic
  // link, an empty folder), is removed first, and the name is then created
  // exclusively, never through a link, so nothing is written through a name
  // the program chose.
  virtual std::unique_ptr<File> CreateFresh(const std::string& path) = 0;
  // Renames a file. Fails with 2 when `from` is missing and with 5 when
  // `to` exists in any letter case; never replaces a file.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Renames `from` over `to`, replacing `to` if it exists (used to put a
  // completely written temporary file in place of the file it replaces);
  // the new file keeps the replaced file's spelling, owner, group and
  // permissions. A read-only `to` fails with 5, and so does a `to` that is a
  // symbolic link (ReplacementTarget names the file to replace instead).
  virtual void Replace(const std::string& from, const std::string& to) = 0;
  // The file a replacement of `path` must write, and whether other names
  // share it. See common/replace_file.h.
  struct Target {
    // `path` itself or, when it is a symbolic link, the DOS path of the file
    // the link leads to (which must lie inside the drive's folder: else 5).
    std::string path;
    // The file exists and has more than one name (hard links): it must be
    // rewritten in place for all of them to see the new contents.
    bool shared = false;
  };
  virtual Target ReplacementTarget(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
  // Names (host spelling) of the regular files in the DOS directory prefix
  // `dir` ("" = current directory) that match `pattern` with DOS wildcards
  // "*" and "?", without regard to letter case, sorted by name. Like a DOS
  // search it sees only names of at most 8 + 3 characters (IsDosFileName):
  // "pelkcfg.1.bak" is not found by "pelkcfg.*".
  virtual std::vector<std::string> Find(const std::string& dir,
                                        const std::string& pattern) = 0;
  // Host spellings of every entry of the DOS folder `dir` ("" = current
  // directory), files, folders and anything else, in no set order. Two
  // spellings that differ only in letter case are one DOS name, which a
  // rename or a lookup cannot tell apart. Fails with 3 when the folder is
  // missing.
  virtual std::vector<std::string> ListNames(const std::string& dir) = 0;
  virtual Date Today() = 0;
  // Forces every file written so far on the file systems that hold the DOS
  // folders `dirs` to the disk: one flush for each file system however many
  // files and folders it holds, where File::Sync flushes one file. Fails
  // with 3 when a folder is missing.
  virtual void SyncAll(const std::vector<std::string>& dirs) = 0;
  // Forces the names in the DOS folder `dir` ("" = current directory) to
  // the disk: a file created, renamed or removed there survives a crash only
  // once its folder has been flushed (File::Sync flushes the data alone).
  virtual void SyncDir(const std::string& dir) = 0;
  // Takes an exclusive lock on a folder (a directory prefix such as "MAIN\",
  // "" for the current directory) or on an existing file, without waiting:
  // nullptr when another process holds it.
  virtual std::unique_ptr<Lock> TryLock(const std::string& path) = 0;

  // Opens the file, or returns nullptr when it cannot be opened in that mode
  // (missing, read-only, a directory: errors 2, 3 and 5): the program's
  // "does it exist" test. Other failures are thrown.
  std::unique_ptr<File> TryOpen(const std::string& path, OpenMode mode);
  // Opens the file for reading and writing, creating it empty when it
  // cannot be opened (TryOpen's sense).
  std::unique_ptr<File> OpenOrCreate(const std::string& path);
  // True when an entry of that name (a file or a folder) exists in any
  // letter case: a rename to that name would fail.
  virtual bool Exists(const std::string& path) = 0;

  // A file name as the command line gave it, as a path the other operations
  // take: there a name may also be a host path, which a file system on the
  // host takes in here (only to be read). Every other path is a DOS path.
  // No file operation: nothing is looked at.
  virtual std::string CommandLinePath(const std::string& name) { return name; }
  // Throws the DosError that Create(path) would throw, or, with `operation`
  // "rename", that a Replace onto `path` would throw for its target, and
  // changes nothing: a folder on the way missing (3), an entry of that name
  // that is read-only or not a file (5), a folder in which no new file can
  // be made (5). Lets a command find out before its first change that a
  // later write would fail. The base version knows only the first two.
  virtual void CheckCreatable(const std::string& path, const char* operation);
  // Where a DOS path leads on the host, or for a folder prefix ("" = the
  // current folder, "MAIN\") the host folder: for messages to the person
  // at the keyboard. The path as it is where it leads nowhere.
  virtual std::string HostPath(const std::string& path) { return path; }
};

// DOS wildcard match of one file name, letters compared without case.
// "*" matches any run of characters, "?" one character; a pattern that ends
// in ".*" also matches the name without any extension. A name that no DOS
// program could see (IsDosFileName) matches nothing.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace pelk
