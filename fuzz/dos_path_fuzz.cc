// DOS path resolution on real drive folders: whatever the path (dots and
// ".." anywhere, both separators, drive letters, NUL characters), a path
// that resolves leads to a folder inside the folder of its drive, with a
// plain name, and the names resolved by themselves hold no "." or "..".
// Drive C: holds BBS\MAIN, NODE1 (the current directory) and a folder of
// its own named "outside"; drive D: lies beside it, and so does a folder
// "outside" that no path may reach.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/check.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/host_file_system.h"

namespace {

bool Within(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

struct Drives {
  std::string top, c, d;
  Drives() {
    char tmpl[] = "/tmp/pelk-dos-path-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(tmpl) != nullptr);
    char real[PATH_MAX];
    FUZZ_CHECK(::realpath(tmpl, real) != nullptr);
    top = real;
    c = top + "/c";
    d = top + "/d";
    for (const char* dir : {"/c/BBS/MAIN", "/c/NODE1", "/c/outside", "/d/X", "/outside/BBS"}) {
      std::filesystem::create_directories(top + dir);
    }
  }
  ~Drives() {
    std::error_code ec;
    std::filesystem::remove_all(top, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Drives drives;
  static pelk::HostFileSystem fs = [] {
    std::array<std::string, 26> mapped;
    mapped['C' - 'A'] = drives.c;
    mapped['D' - 'A'] = drives.d;
    return pelk::HostFileSystem(drives.c + "/NODE1", mapped);
  }();
  std::string path(reinterpret_cast<const char*>(data), size);

  for (const std::string& name : pelk::ResolveDosParts({"NODE1"}, pelk::ParseDosPath(path))) {
    FUZZ_CHECK(!name.empty() && name != "." && name != "..");
    FUZZ_CHECK(name.find_first_of("\\/") == std::string::npos);
  }
  try {
    pelk::HostFileSystem::Location loc = fs.Locate(path, "fuzz");
    FUZZ_CHECK(loc.root == drives.c || loc.root == drives.d);
    char real[PATH_MAX];
    FUZZ_CHECK(::realpath(loc.dir.c_str(), real) != nullptr);
    FUZZ_CHECK(Within(real, loc.root));
    FUZZ_CHECK(loc.name != "." && loc.name != "..");
    FUZZ_CHECK(loc.name.find_first_of(std::string("/\0", 2)) == std::string::npos);
  } catch (const pelk::DosError&) {
    // A folder on the way is missing, or the drive is not mapped.
  }
  return 0;
}
