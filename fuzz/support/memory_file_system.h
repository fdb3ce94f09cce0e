// Fuzz support: a FileSystem held in memory, so that a fuzz target can run
// the program's readers and whole commands on bytes it was given without
// touching the disk. Names are matched without regard to letter case and
// keep the spelling they were created with; paths are DOS paths with
// backslashes, a directory being the prefix up to the last backslash.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace pelk::fuzzing {

class MemoryFileSystem : public FileSystem {
 public:
  void Put(const std::string& path, std::vector<uint8_t> bytes);
  void Put(const std::string& path, const std::string& text);
  // Contents of a file, or nullptr when there is none.
  const std::vector<uint8_t>* Get(const std::string& path) const;
  void SetReadOnly(const std::string& path);

  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<File> Create(const std::string& path) override;
  std::unique_ptr<File> CreateFresh(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  // No links here: every file is its own and has one name.
  Target ReplacementTarget(const std::string& path) override { return Target{path, false}; }
  void Remove(const std::string& path) override;
  std::vector<std::string> Find(const std::string& dir,
                                const std::string& pattern) override;
  std::vector<std::string> ListNames(const std::string& dir) override;
  Date Today() override { return Date{1992, 1, 15, 3}; }
  void SyncAll(const std::vector<std::string>&) override {}
  void SyncDir(const std::string&) override {}
  std::unique_ptr<Lock> TryLock(const std::string&) override { return std::make_unique<Lock>(); }
  bool Exists(const std::string& path) override;

 private:
  struct Entry {
    std::string name;  // spelling as created
    std::shared_ptr<std::vector<uint8_t>> bytes;
    bool read_only = false;
  };
  static std::string Key(const std::string& path);
  std::map<std::string, Entry> files_;
};

// An open file over a byte buffer, for readers that take a File.
std::unique_ptr<File> OpenBuffer(std::shared_ptr<std::vector<uint8_t>> bytes,
                                 std::string path = "fuzz");

}  // namespace pelk::fuzzing
