// Replacing whole small files (configuration files and lists) so that the
// BBS and the other nodes go on using the same file, and so that a failure
// leaves each file wholly old or wholly new wherever a rename can give that:
//
// - The new contents go to one of the program's temporary names in the
//   folder of the file they replace, created anew (FileSystem::CreateFresh:
//   nothing is ever written through a link or leftover under that name), and
//   are flushed before anything is put in place.
// - A file reached through a symbolic link has the file the link leads to
//   replaced, with the temporary file beside that file; the link stays a
//   link. A link that leads outside the drive's folder is refused (5).
// - A file of one name: the temporary file takes the old file's owner, group
//   and permission bits and is renamed over it in one step.
// - A file of several names (hard links): a rename would leave the other
//   names with the old contents, so once the new contents are safe in the
//   flushed temporary file, the file is rewritten in place (cut, written,
//   flushed) and the temporary file removed. A failure during that rewrite
//   leaves the temporary file, named in the report, with the new contents.
//
// A failure before a file is touched removes the temporary files (quietly:
// the first error is the one reported) and leaves the old files as they were.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace pelk {

// The directory prefix of a DOS path: up to its last separator or colon.
std::string DirectoryOf(const std::string& path);

// Removes a leftover temporary file after a failure, swallowing errors:
// the failure that led here is the one to report.
void RemoveQuietly(FileSystem& fs, const std::string& path);

// Puts the whole new file `temp` in place of `target` (as ReplacementTarget
// gave it): renamed over it, or, for a file of several names, copied into it
// (flushed when `flush_copy`) and then removed, so that every name sees the
// new contents. From the cut on, `temp` holds the only whole copy: a
// failure of the copy names it in its report.
void PutInPlace(FileSystem& fs, const FileSystem::Target& target, const std::string& temp,
                bool flush_copy);
// The copy of the above: `target`'s contents cut and replaced by `temp`'s.
void CopyInto(FileSystem& fs, const std::string& temp, const std::string& target,
              bool flush_copy);

// Files replaced together: every new content is written first, then all are
// put in place in the order they were added.
class FileReplacement {
 public:
  enum class Flush {
    kEachFile,   // each temporary file flushed on its own (a few files)
    kAllAtOnce,  // one flush of the file system for all of them (many files)
    // None: the journal of the update holds every new content, and its
    // commit flushes everything once (common/journaled_update.h).
    kByTheJournal,
  };
  FileReplacement(FileSystem& fs, Flush flush) : fs_(fs), flush_(flush) {}
  // Removes the temporary files of a replacement that did not finish.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Writes the new contents of `target` under `temp_name`, a bare file name,
  // in the folder of the file `target` stands for.
  void Add(const std::string& target, const std::string& temp_name,
           std::span<const uint8_t> bytes);
  // Flushes the new contents and puts every file in place.
  void Commit();

 private:
  struct Pending {
    std::string temp;
    std::string target;  // the file itself, past any symbolic link
    bool shared;         // several names: rewritten in place
  };

  FileSystem& fs_;
  Flush flush_;
  std::vector<Pending> pending_;
  size_t done_ = 0;       // pending_[0 .. done_) are in place
  bool keep_current_ = false;  // pending_[done_]'s temporary file holds the only whole copy
};

// What a replacement of `target` through `temp_name` would refuse, found
// without changing anything: a link that leads outside the drive, a file
// that is read-only or lies where nothing is written, a folder in which the
// temporary file cannot be made. For the checks a command makes before its
// first change.
void CheckReplaceable(FileSystem& fs, const std::string& target, const std::string& temp_name);

// One file: `temp_name` is a bare file name, put in the folder of the file
// `target` stands for.
void ReplaceFileContent(FileSystem& fs, const std::string& target,
                        const std::string& temp_name, std::span<const uint8_t> bytes,
                        FileReplacement::Flush flush = FileReplacement::Flush::kEachFile);

}  // namespace pelk
