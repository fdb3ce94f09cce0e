/*
 * Splits a DOS path into drive, root flag and names, resolves it against a start folder, and
 * checks 8.3 names.
 */
#include "platform/dos_path.h"

#include <cctype>

namespace pelk {

DosPath ParseDosPath(const std::string& path) {
  DosPath p;
  size_t i = 0;
  // "c:x" gives drive 'C' with parts {"x"}, not rooted.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    p.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    i = 2;
  }
  p.rooted = i < path.size() && IsSeparator(path[i]);
  std::string part;
  // Runs one step past the end so the last name is kept; repeated separators add no empty names,
  // so "A\\\\B\\" gives A, B.
  for (; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (!part.empty()) p.parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  p.folder = p.parts.empty() || IsSeparator(path.back()) || p.parts.back() == "." ||
             p.parts.back() == "..";
  return p;
}

std::vector<std::string> ResolveDosParts(std::vector<std::string> start, const DosPath& path) {
  std::vector<std::string> names = path.rooted ? std::vector<std::string>{} : std::move(start);
  for (const std::string& part : path.parts) {
    if (part == ".") continue;
    if (part == "..") {
      // ".." at the top stays at the top.
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(part);
  }
  return names;
}

// Counts only lengths and dots: "USERS.DAT" passes, ".DAT", "A.B.C" and "ABCDEFGHI" fail.
bool IsDosFileName(const std::string& name) {
  size_t dot = name.find('.');
  if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3 &&
         name.find('.', dot + 1) == std::string::npos;
}

}  // namespace pelk
