// PT2P on the largest installation TAVI allows (16384 users, 76 conferences
// with thousands of messages each, 40000 file entries), timed beside a copy
// (reads and writes of 64 KB, as cat does) of the files the conversion reads (tavi.cfg, users.dat, message.NN,
// fildir; the message texts are renamed, not read). Usage: pt2p_bench
// [folder]; the installation is generated into the folder (a fresh
// temporary one by default) and removed afterwards.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include "app/startup.h"
#include "platform/host_file_system.h"
#include "tools/sample_tavi.h"

namespace fs = std::filesystem;

namespace {

// Copies a file as cat does: reads and writes of 64 KB.
void CatFile(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (in == nullptr || out == nullptr) throw std::runtime_error("cannot copy " + from);
  std::setvbuf(in, nullptr, _IONBF, 0);
  std::setvbuf(out, nullptr, _IONBF, 0);
  static char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) std::fwrite(buf, 1, n, out);
  std::fclose(in);
  if (std::fclose(out) != 0) throw std::runtime_error("cannot copy " + from);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/pt2p-bench-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = argc > 1 ? argv[1] : TempFolder();
  std::string tavi = root + "/tavi", copy = root + "/copy";
  auto start = std::chrono::steady_clock::now();
  pelk::sample::WriteInstallation(tavi, pelk::sample::kLarge);
  std::printf("generated the installation in %.2f s\n", Seconds(start));

  // The copy: every file the conversion reads, byte for byte.
  uintmax_t bytes = 0;
  start = std::chrono::steady_clock::now();
  fs::create_directories(copy + "/MAIN");
  CatFile(tavi + "/tavi.cfg", copy + "/tavi.cfg");
  for (const auto& e : fs::directory_iterator(tavi + "/MAIN")) {
    std::string name = e.path().filename().string();
    if (name.rfind("mtext.", 0) == 0 || !e.is_regular_file()) continue;
    CatFile(e.path().string(), copy + "/MAIN/" + name);
    bytes += e.file_size();
  }
  double copy_seconds = Seconds(start);

  pelk::HostFileSystem host(tavi);
  std::ostringstream out;
  start = std::chrono::steady_clock::now();
  int code = pelk::RunProgram({"PT2P", "tavi.cfg"}, host, out,
                              [] { return std::unique_ptr<pelk::Console>(); });
  double convert_seconds = Seconds(start);
  if (code != 0) {
    std::cerr << out.str();
    return code;
  }
  uintmax_t written = 0;
  for (const auto& e : fs::recursive_directory_iterator(tavi)) {
    std::string name = e.path().filename().string();
    if (e.is_regular_file() && (name.rfind("pelk", 0) == 0 || name.rfind("msgheade", 0) == 0 ||
                                name.rfind("msgusr", 0) == 0)) {
      written += e.file_size();
    }
  }
  std::printf("input read by PT2P: %.1f MB; PT2P wrote %.1f MB and %zu bytes of progress\n",
              bytes / 1e6, written / 1e6, out.str().size());
  std::printf("copy of the input:  %.3f s\n", copy_seconds);
  std::printf("PT2P conversion:    %.3f s (%.1f x the copy)\n", convert_seconds,
              convert_seconds / copy_seconds);
  if (argc <= 1) fs::remove_all(root);
  return 0;
}
