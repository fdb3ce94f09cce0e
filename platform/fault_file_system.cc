/*
 * Wraps each file and file-system call of another FileSystem in a counted step. Step adds one to
 * the shared count and logs the call when logging is on. It then answers whether this call is the
 * chosen failure, or falls on or after the crash point, and Fail throws DosError with the chosen
 * number or the one that fits the call. Files come back wrapped in FaultFile, which keeps a
 * reference to this FaultFileSystem, so their reads, writes and closes advance the same count as
 * the file-system calls. With a CrashModel attached, every opened or created file is registered
 * with it and flushes go to the model instead of the disk.
 */
#include "platform/fault_file_system.h"

#include "platform/crash_model.h"
#include "platform/dos_error.h"

namespace pelk {
namespace {

// Counts every call on one open file in its FaultFileSystem before passing it on to the wrapped
// file; the FaultFileSystem it refers to must outlive it.
class FaultFile : public File {
 public:
  // `tracked`: the crash model's number for the file (-1: none).
  FaultFile(FaultFileSystem& fs, std::unique_ptr<File> base, int tracked)
      : fs_(fs), base_(std::move(base)), tracked_(tracked) {}

  size_t ReadSome(std::span<uint8_t> buf) override {
    // A failing read fails whole, before any byte is read, with 100 unless another number was
    // chosen.
    if (fs_.Step("read", path())) fs_.Fail(kReadPastEnd, "read", path());
    return base_->ReadSome(buf);
  }
  void Write(std::span<const uint8_t> buf) override {
    if (fs_.Step("write", path())) {
      // A chosen failure first writes the first half of the buffer, rounded down (7 bytes write
      // 3), as a filling disk does; after a crash nothing is written, so the file stays as the
      // kill left it.
      if (!fs_.crashed()) base_->Write(buf.first(buf.size() / 2));
      fs_.Fail(kWriteFault, "write", path());
    }
    base_->Write(buf);
  }
  void Seek(uint64_t position) override {
    if (fs_.Step("seek", path())) fs_.Fail(kSeekError, "seek", path());
    base_->Seek(position);
  }
  uint64_t Position() override {
    // The failure is reported as a seek, though the log names the operation position.
    if (fs_.Step("position", path())) fs_.Fail(kSeekError, "seek", path());
    return base_->Position();
  }
  uint64_t Size() override {
    if (fs_.Step("size", path())) fs_.Fail(kReadPastEnd, "size", path());
    return base_->Size();
  }
  void Truncate() override {
    if (fs_.Step("truncate", path())) fs_.Fail(kWriteFault, "truncate", path());
    base_->Truncate();
  }
  void Sync() override {
    if (fs_.Step("sync", path())) fs_.Fail(kWriteFault, "sync", path());
    if (CrashModel* model = fs_.crash_model()) {
      // Under a crash model the wrapped file is never synced: the model records the flush of file
      // tracked_, and a file already closed is refused with an invalid-handle error.
      if (closed_) throw DosError(kInvalidHandle, "sync", path());
      model->FileFlushed(tracked_);
      return;
    }
    base_->Sync();
  }
  void Close() override {
    if (closed_) return;
    // closed_ is set before the step, so a second Close neither counts an operation nor fails;
    // Sync under a model also reads it.
    closed_ = true;
    if (fs_.Step("close", path())) {
      // The wrapped file is closed before the injected failure, so a failing close reports an
      // error but keeps every byte written.
      base_->Close();
      fs_.Fail(kWriteFault, "close", path());
    }
    base_->Close();
  }
  const std::string& path() const override { return base_->path(); }

 private:
  FaultFileSystem& fs_;
  std::unique_ptr<File> base_;
  int tracked_;
  bool closed_ = false;
};

}  // namespace

// True for exactly operation fail_at_ and, once crashed, for this and every later operation; the
// count advances even when nothing fails, so k in FailAt counts from the first call after
// construction.
bool FaultFileSystem::Step(const char* operation, const std::string& path) {
  ++count_;
  if (logging_) log_.push_back(std::to_string(count_) + " " + operation + " " + path);
  return count_ == fail_at_ || crashed();
}

void FaultFileSystem::Fail(int fitting, const char* operation,
                           const std::string& path) {
  // A chosen error number, when set, replaces the fitting one for every injected failure; the
  // detail "injected" marks the error as made here.
  throw DosError(error_ != 0 ? error_ : fitting, operation, path, "injected");
}

std::unique_ptr<File> FaultFileSystem::Open(const std::string& path, OpenMode mode) {
  // The step comes before the wrapped open, so a failing open touches nothing on the host.
  if (Step("open", path)) Fail(kFileNotFound, "open", path);
  auto file = base_.Open(path, mode);
  // Opening registers the file with the model passing false, where the creating calls below pass
  // true.
  int tracked = model_ ? model_->TrackFile(path, false) : -1;
  return std::make_unique<FaultFile>(*this, std::move(file), tracked);
}

std::unique_ptr<File> FaultFileSystem::Create(const std::string& path) {
  if (Step("create", path)) Fail(kAccessDenied, "create", path);
  auto file = base_.Create(path);
  int tracked = model_ ? model_->TrackFile(path, true) : -1;
  return std::make_unique<FaultFile>(*this, std::move(file), tracked);
}

std::unique_ptr<File> FaultFileSystem::CreateFresh(const std::string& path) {
  if (Step("createfresh", path)) Fail(kAccessDenied, "create", path);
  auto file = base_.CreateFresh(path);
  int tracked = model_ ? model_->TrackFile(path, true) : -1;
  return std::make_unique<FaultFile>(*this, std::move(file), tracked);
}

FileSystem::Target FaultFileSystem::ReplacementTarget(const std::string& path) {
  // The resolve step reports its error as a rename, the operation a replacement target is asked
  // for.
  if (Step("resolve", path)) Fail(kPathNotFound, "rename", path);
  return base_.ReplacementTarget(path);
}

void FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Step("rename", from)) Fail(kAccessDenied, "rename", from);
  base_.Rename(from, to);
}

void FaultFileSystem::Replace(const std::string& from, const std::string& to) {
  if (Step("replace", from)) Fail(kAccessDenied, "rename", from);
  base_.Replace(from, to);
}

void FaultFileSystem::Remove(const std::string& path) {
  if (Step("erase", path)) Fail(kAccessDenied, "erase", path);
  base_.Remove(path);
}

std::vector<std::string> FaultFileSystem::Find(const std::string& dir,
                                               const std::string& pattern) {
  // The step logs the folder prefix and pattern joined: "MAIN\" and "*.DAT" log as "MAIN\*.DAT".
  if (Step("find", dir + pattern)) Fail(kPathNotFound, "find", dir + pattern);
  return base_.Find(dir, pattern);
}

std::vector<std::string> FaultFileSystem::ListNames(const std::string& dir) {
  if (Step("list", dir)) Fail(kPathNotFound, "find", dir);
  return base_.ListNames(dir);
}

void FaultFileSystem::SyncAll(const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) {
    // Each folder counts as its own operation, so syncing three folders takes three steps, and all
    // steps run before any flush.
    if (Step("syncall", dir)) Fail(kWriteFault, "flush", dir);
  }
  // With a crash model the model stands in for the disk.
  if (model_) {
    // With a model every folder is reported flushed to the model, and the wrapped file system is
    // not synced at all.
    for (const std::string& dir : dirs) model_->AllFlushed(dir);
    return;
  }
  base_.SyncAll(dirs);
}

void FaultFileSystem::SyncDir(const std::string& dir) {
  if (Step("syncdir", dir)) Fail(kWriteFault, "flush", dir);
  if (model_) return model_->FolderFlushed(dir);
  base_.SyncDir(dir);
}

std::unique_ptr<Lock> FaultFileSystem::TryLock(const std::string& path) {
  if (Step("lock", path)) Fail(kGeneralFailure, "lock", path);
  return base_.TryLock(path);
}

bool FaultFileSystem::Exists(const std::string& path) {
  if (Step("exists", path)) Fail(kPathNotFound, "find", path);
  return base_.Exists(path);
}

void FaultFileSystem::CheckCreatable(const std::string& path, const char* operation) {
  if (Step("check", path)) Fail(kAccessDenied, operation, path);
  base_.CheckCreatable(path, operation);
}

}  // namespace pelk
