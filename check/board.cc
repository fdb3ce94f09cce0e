/*
 * Opens the files a check reads and turns each failed file operation into a finding on the board's
 * report. CheckFile opens through OpenToCheck, runs the caller's body, and closes the report's
 * entry for the path with EndFile on every outcome: missing, unopenable, read whole, or failed
 * part-way. FailureText supplies the shared wording, made from a DosError's operation, code and
 * detail.
 */
#include "check/board.h"

#include "platform/dos_error.h"

namespace pelk {

std::string FailureText(const DosError& e) {
  std::string text = e.operation() + " failed: " + DosErrorText(e.code()) + " (error " +
                     std::to_string(e.code()) + ")";
  if (!e.detail().empty()) text += ": " + e.detail();
  return text;
}

void ReadThrough(File& file) {
  // One 64 KiB buffer, allocated once and kept for every call; its contents are never looked at,
  // only whether each read succeeds.
  static std::vector<uint8_t> buffer(1 << 16);
  while (file.ReadSome(buffer) > 0) {
  }
}

std::unique_ptr<File> OpenToCheck(Board& b, const std::string& path, const IfMissing& if_missing) {
  try {
    auto file = b.fs.Open(path, OpenMode::kRead);
    // A file counts as checked only once it has opened.
    b.report.CountFile();
    return file;
  } catch (const DosError& e) {
    if (e.code() == kFileNotFound) {
      // A missing file with an empty `what` leaves no finding, and nothing is counted for it.
      if (!if_missing.what.empty()) b.report.Add(if_missing.kind, path, if_missing.what);
    } else if (e.code() == kAccessDenied) {
      // The platform's reason where it gives one (a FIFO is "not a regular
      // file"); a folder or a missing read permission gives none.
      const std::string why =
          e.detail().empty() ? "a folder in its place, or no read permission" : e.detail();
      b.report.Problem(path, "cannot be opened for reading: " + DosErrorText(e.code()) + " (" +
                                 why + ")");
    } else {
      b.report.Problem(path, "cannot be opened: " + FailureText(e));
    }
    // Every DosError ends here with nullptr; any other exception passes on to the caller.
    return nullptr;
  }
}

bool CheckFile(Board& b, const std::string& path, const IfMissing& if_missing,
               const std::function<void(File&)>& body) {
  std::unique_ptr<File> file = OpenToCheck(b, path, if_missing);
  if (!file) {
    b.report.EndFile(path);
    return false;
  }
  bool whole = false;
  try {
    body(*file);
    // Set only once the body has returned; a DosError thrown by the body leaves it false, and the
    // file is not closed explicitly.
    whole = true;
    file->Close();
  } catch (const DosError& e) {
    b.report.Problem(path, "cannot be read to its end: " + FailureText(e));
  }
  // Reached on success and on failure alike, so every path opened here gets its EndFile.
  b.report.EndFile(path);
  return whole;
}

}  // namespace pelk
