// Pieces of HostFileSystem shared by its source files (host_file_system.cc,
// host_replace.cc); nothing else includes this.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host_file_system.h"

namespace pelk::host_detail {

// DOS error number for a failed open or create.
int OpenErrorCode(int err);

// An open host file reported under `path`. A non-empty `write_refusal`
// makes every write and truncation fail with 5 and that reason (a file
// opened for reading and writing that must not be written through).
std::unique_ptr<File> MakeHostFile(int fd, std::string path, std::string write_refusal = "");

// Opens a host file, refusing anything but a regular file (a FIFO, a device,
// a socket) with 5 before it is read or waited on: the open does not block,
// and the open file's type is checked.
int OpenRegular(const std::string& host_path, int flags, const char* operation,
                const std::string& dos_path, mode_t mode = 0);

bool StatPath(const std::string& path, struct stat* st);
// The stat of a located entry, taken anew only when the lookup gave none
// (links followed).
bool StatLocated(const HostFileSystem::Location& loc, struct stat* st);
// Throws 5 when the located entry exists and is a folder, another kind of
// non-regular file, or read-only.
void CheckWritable(const HostFileSystem::Location& loc, const char* operation,
                   const std::string& dos_path);
// Whether the real host path `path` is `root` or lies below it.
bool Within(const std::string& path, const std::string& root);
// The host path with every link, "." and ".." resolved; "" when it leads
// nowhere.
std::string RealPath(const std::string& path);
// The names of a host path, empty ones left out.
std::vector<std::string> SplitHostPath(const std::string& path);

}  // namespace pelk::host_detail
