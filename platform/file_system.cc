/*
 * Gives the helpers every FileSystem shares on top of its virtual calls. Loops turn ReadSome's
 * partial reads into exact or bounded reads. TryOpen serves as the "does it exist" open and backs
 * open-or-create and the default creatability check, and the DOS wildcard match serves file
 * searches.
 */
#include "platform/file_system.h"

#include <cctype>

#include "platform/dos_error.h"
#include "platform/dos_path.h"

namespace pelk {

void File::ReadExact(std::span<uint8_t> buf) {
  size_t done = 0;
  while (done < buf.size()) {
    size_t n = ReadSome(buf.subspan(done));
    // A zero read before the buffer is full means the file ended early, which DOS reports as error
    // 100.
    if (n == 0) throw DosError(kReadPastEnd, "read", path());
    done += n;
  }
}

size_t File::ReadUpTo(std::span<uint8_t> buf) {
  size_t got = 0;
  while (got < buf.size()) {
    size_t n = ReadSome(buf.subspan(got));
    // Unlike ReadExact, an early end is no error: asking for 10 bytes of a 4-byte file returns 4.
    if (n == 0) break;
    got += n;
  }
  return got;
}

std::unique_ptr<File> FileSystem::TryOpen(const std::string& path,
                                          OpenMode mode) {
  try {
    return Open(path, mode);
  } catch (const DosError& e) {
    // Only "not there" and "not allowed" mean the file cannot be opened;
    // any other failure (too many open files, an I/O error) is reported, so
    // that a caller never takes an existing file for a missing one and
    // creates it anew.
    if (e.code() == kFileNotFound || e.code() == kPathNotFound ||
        e.code() == kAccessDenied) {
      return nullptr;
    }
    throw;
  }
}

std::unique_ptr<File> FileSystem::OpenOrCreate(const std::string& path) {
  auto file = TryOpen(path, OpenMode::kReadWrite);
  // Only a file that TryOpen rejects as missing or denied is created anew; any other error has
  // already been thrown.
  return file ? std::move(file) : Create(path);
}

void FileSystem::CheckCreatable(const std::string& path, const char* operation) {
  // An existing entry that cannot be opened for reading and writing (read-only, a folder) is
  // reported as 5; a name that does not exist passes. A file that does open is dropped at once.
  if (Exists(path) && TryOpen(path, OpenMode::kReadWrite) == nullptr) {
    throw DosError(kAccessDenied, operation, path);
  }
}

static bool GlobMatch(const char* p, const char* n) {
  for (;;) {
    if (*p == '\0') return *n == '\0';
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      for (const char* s = n; *s; ++s) {
        if (GlobMatch(p, s)) return true;
      }
      return GlobMatch(p, n + std::char_traits<char>::length(n));
    }
    if (*n == '\0') return false;
    // Letters compare through tolower on unsigned char, so "PELK.DAT" matches "pelk.dat"; "?"
    // takes any one character but never an empty one.
    if (*p != '?' &&
        std::tolower(static_cast<unsigned char>(*p)) !=
            std::tolower(static_cast<unsigned char>(*n))) {
      return false;
    }
    ++p;
    ++n;
  }
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (!IsDosFileName(name)) return false;
  if (GlobMatch(pattern.c_str(), name.c_str())) return true;
  // A name with no dot gets a second try against the pattern without its ".*": "PELKCFG.*" fails
  // on "pelkcfg" because "." needs a character, then "PELKCFG" matches.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    return GlobMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  }
  return false;
}

}  // namespace pelk
