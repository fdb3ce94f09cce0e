// A FileSystem that wraps another and makes one chosen operation fail, for
// fault-injection tests. Every call counts as one operation: the file-system
// calls (open, create, createfresh, rename, replace, resolve (the
// replacement target), remove, find, list, exists, check of a name to
// create, sync-all, sync-dir, lock) and the calls on files opened through it
// (read, write, seek, position, size, truncate, sync, close); CommandLinePath
// and HostPath look at nothing and are passed on uncounted. Operation k
// (counted from 1) throws DosError with the chosen error number, or with the
// number that fits the operation: 2 for open, 5 for create, createfresh,
// check, rename, replace and remove, 3 for find, list, exists and resolve,
// 100 for reads, 101 for writes, truncate, sync, sync-all,
// sync-dir and close, 25 for seeks, 31 for locks. A failing write first
// writes half of its bytes, as a disk that fills up does.
//
// A crash instead stops the run at operation k: that one and every later
// one fail (a failing write writes nothing), so that the clean-up on the
// way out changes nothing, as after a kill. With a CrashModel attached, the
// flushes go to the model instead of the disk, and the model's Apply() then
// turns the kill into a power cut.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace pelk {

class CrashModel;

class FaultFileSystem : public FileSystem {
 public:
  explicit FaultFileSystem(FileSystem& base) : base_(base) {}

  // Makes operation k fail (0: none); error 0 picks the fitting number.
  void FailAt(long k, int error = 0) {
    fail_at_ = k;
    error_ = error;
  }
  // Makes operation k and every later one fail (0: none).
  void CrashAt(long k) { crash_at_ = k; }
  bool crashed() const { return crash_at_ > 0 && count_ >= crash_at_; }
  // Tells `model` (which must watch the host folder that the wrapped file
  // system works in) of every file opened or created and every flush.
  void AttachCrashModel(CrashModel* model) { model_ = model; }
  CrashModel* crash_model() const { return model_; }
  long operations() const { return count_; }
  // One line per operation: "7 write C:\BBS\pelkusr.dat".
  const std::vector<std::string>& log() const { return log_; }
  void set_logging(bool on) { logging_ = on; }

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
  Date Today() override { return base_.Today(); }
  void SyncAll(const std::vector<std::string>& dirs) override;
  void SyncDir(const std::string& dir) override;
  std::unique_ptr<Lock> TryLock(const std::string& path) override;
  bool Exists(const std::string& path) override;
  std::string CommandLinePath(const std::string& name) override {
    return base_.CommandLinePath(name);
  }
  void CheckCreatable(const std::string& path, const char* operation) override;
  // Not a file operation: not counted, never fails.
  std::string HostPath(const std::string& path) override { return base_.HostPath(path); }

  // Counts one operation; true when it is the one that must fail.
  bool Step(const char* operation, const std::string& path);
  // Throws the injected error for an operation whose fitting number is
  // `fitting`.
  [[noreturn]] void Fail(int fitting, const char* operation, const std::string& path);

 private:
  FileSystem& base_;
  long fail_at_ = 0;
  int error_ = 0;
  long crash_at_ = 0;
  CrashModel* model_ = nullptr;
  long count_ = 0;
  bool logging_ = false;
  std::vector<std::string> log_;
};

}  // namespace pelk
