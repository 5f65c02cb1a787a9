// Reading host files and copying their bytes.
#include "host_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace platform::posix {

namespace {

int ReadWriteCopy(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (int error = WriteAll(to, buffer, static_cast<std::size_t>(got))) return error;
  }
}

// Errors by which the kernel declines an in-place copy of these two files, rather than failing
// it: the plain copy does the rest.
bool KernelCopyDeclined(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF || error == ETXTBSY;
}

}  // namespace

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int CopyFileContents(int from, int to, const CopyOptions& options) {
  if (options.kernelCopy) {
    // The kernel copies without a trip through this process (and shares extents where the file
    // system can), in chunks so that a full disk shows as soon as it happens.
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    bool copiedSome = false;
    off_t total = 0;
    for (;;) {
      const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
      if (copied > 0) {
        copiedSome = true;
        total += copied;
        if (total == options.expectedSize) return 0;
        continue;
      }
      // Nothing more after some bytes is the end; nothing at all may be an empty file or a file
      // system that copies nothing (such as /proc): read on to be sure.
      if (copied == 0 && copiedSome) return 0;
      if (copied == 0) break;
      if (errno == EINTR) continue;
      if (!KernelCopyDeclined(errno)) return errno;
      break;
    }
  }
  // Both offsets stand where the kernel's copy stopped.
  return ReadWriteCopy(from, to);
}

int OpenForReading(const std::string& path, Fd* fd, struct stat* info) {
  Fd opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (opened.get() < 0 || ::fstat(opened.get(), info) != 0) return errno;
  *fd = std::move(opened);
  return 0;
}

int ReadHostFile(const std::filesystem::path& path, std::string* bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  *bytes = std::move(content);
  return 0;
}

int ReadThroughHostFile(const std::filesystem::path& path) {
  Fd fd;
  struct stat info {};
  if (int error = OpenForReading(path, &fd, &info)) return error;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0 && errno != EINTR) return errno;
  }
}

}  // namespace platform::posix
