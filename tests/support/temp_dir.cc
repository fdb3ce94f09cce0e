/*
 * Makes and removes a per-test temporary folder, and reads, writes, checks, creates and lists
 * paths on the host. ReadFile and WriteFile throw std::runtime_error on failure, while the
 * destructor swallows every error.
 */
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pelk::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is set and non-empty; otherwise /tmp.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/pelk-test-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // Every call below takes ec, so the destructor never throws. A folder that cannot be removed is
  // left behind.
  std::error_code ec;
  // Give back write permission so that read-only fixtures can be removed;
  // never through a link, which may lead to a device or outside the folder.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
    if (e.is_symlink(ec)) continue;
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& host_path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(host_path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()),
          static_cast<std::streamsize>(bytes.size()));
  // This one check also covers a failed open, since such a stream stays failed.
  if (!f) throw std::runtime_error("cannot write " + host_path);
}

void WriteText(const std::string& host_path, const std::string& text) {
  WriteFile(host_path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadFile(const std::string& host_path) {
  std::ifstream f(host_path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + host_path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string ReadText(const std::string& host_path) {
  auto bytes = ReadFile(host_path);
  return std::string(bytes.begin(), bytes.end());
}

bool FileExists(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0;
}

void MakeDir(const std::string& host_path) {
  std::filesystem::create_directories(host_path);
}

std::vector<std::string> ListDir(const std::string& host_path) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(host_path)) {
    names.push_back(e.path().filename().string());
  }
  // directory_iterator gives no fixed order, so sorting makes the results repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace pelk::testing
