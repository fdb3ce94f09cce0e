// Rewriting a whole small file so that it is at every moment either wholly
// old or wholly new: the new content goes to a temporary file in the same
// directory, is synced and closed, and only then takes the old file's place
// in one rename. A failure on the way removes the temporary file (quietly:
// the first error is the one reported) and leaves the old file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace pelk {

// Removes a leftover temporary file after a failure, swallowing errors:
// the failure that led here is the one to report.
void RemoveQuietly(FileSystem& fs, const std::string& path);

// `temp_name` is a bare file name; it is put in `target`'s directory. With
// `flush` off the new content is not forced to the disk before the rename:
// for an update whose journal holds the content, which flushes everything
// once when it commits and writes the content again after a crash.
void ReplaceFileContent(FileSystem& fs, const std::string& target,
                        const std::string& temp_name, std::span<const uint8_t> bytes,
                        bool flush = true);

}  // namespace pelk
