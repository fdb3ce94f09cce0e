// DOS paths taken apart by name, before any host folder is looked at. A
// path names a drive ("C:") or not, starts at its drive's root ("\BBS\",
// "/BBS/", "C:\BBS\") or at the current folder's place on its drive, and
// "." and ".." are applied by name: ".." at a drive's root stays at the
// root, as DOS has it, so no path climbs out of its drive. "\" and "/" are
// both separators.
#pragma once

#include <string>
#include <vector>

namespace pelk {

struct DosPath {
  char drive = '\0';    // 'A' to 'Z' when the path names one, else '\0'
  bool rooted = false;  // starts at the drive's root
  // The parts as written, "." and ".." included, empty parts left out.
  std::vector<std::string> parts;
  // Names a folder rather than a file: empty, a bare drive ("C:"), or
  // ending in a separator, "." or "..".
  bool folder = false;
};

DosPath ParseDosPath(const std::string& path);

// "\" and "/" separate a DOS path's parts.
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folders (and, unless the path names a folder, the file name last) that
// `path` leads to from `start`, the names of the folders from the drive's
// root down to where a relative path starts. Nothing in the result is empty,
// "." or "..".
std::vector<std::string> ResolveDosParts(std::vector<std::string> start, const DosPath& path);

// Whether a DOS program could see a file of that name: a base of 1 to 8
// characters and, after one dot, an extension of at most 3.
bool IsDosFileName(const std::string& name);

}  // namespace pelk
