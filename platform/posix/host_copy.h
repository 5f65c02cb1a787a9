// Reading host files and copying their bytes: the kernel's copy first, read and write where it
// declines.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "host_fd.h"

namespace platform::posix {

// Opens `path` for reading and takes its status from the open file (so both name one file).
// Returns 0 or an errno value; `fd` and `info` are untouched on failure.
int OpenForReading(const std::string& path, Fd* fd, struct stat* info);

struct CopyOptions {
  bool kernelCopy = true;  // copy_file_range first; false: read and write only
  // The bytes from `from`'s offset to its end, when known (its size, for a file just opened): a
  // kernel copy that reaches it ends without one more call to find the end. A file that grew
  // meanwhile is copied on to its end.
  off_t expectedSize = -1;
};

// Copies the bytes of `from` from its offset to its end into `to` at its offset. The kernel's
// in-place copy is tried first; where it declines (another kind of file system, a file that is
// no regular file) read and write do the rest. Returns 0 or an errno value.
int CopyFileContents(int from, int to, const CopyOptions& options = {});

// Writes all of `data` to `fd` at its offset. Returns 0 or an errno value.
int WriteAll(int fd, const char* data, std::size_t size);

// Reads a whole file. Returns 0 or an errno value; `bytes` is untouched on failure.
int ReadHostFile(const std::filesystem::path& path, std::string* bytes);

// Reads a whole file to its end, keeping nothing. Returns 0 or an errno value (EISDIR for a
// folder).
int ReadThroughHostFile(const std::filesystem::path& path);

}  // namespace platform::posix
