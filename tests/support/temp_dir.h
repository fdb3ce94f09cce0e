// Test support: a fresh temporary folder per test, removed afterwards, with
// helpers to write and read whole files on the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Host path of a file relative to the folder ("MAIN/users.dat").
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

void WriteFile(const std::string& host_path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& host_path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::string& host_path);
std::string ReadText(const std::string& host_path);
bool FileExists(const std::string& host_path);
void MakeDir(const std::string& host_path);
// Names in a host folder, sorted.
std::vector<std::string> ListDir(const std::string& host_path);

}  // namespace pelk::testing
