// The file systems that written host files live on, synced together at the end.
#include "written_file_systems.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::posix {

// Closes the folders that are still open: those never synced, and those whose sync failed.
WrittenFileSystems::~WrittenFileSystems() {
  for (const auto& [device, fd] : pending_) ::close(fd);
}

void WrittenFileSystems::Note(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return;
  NoteFolder(S_ISDIR(info.st_mode) ? path : path.parent_path(), info);
}

void WrittenFileSystems::NoteFolder(const std::filesystem::path& folder,
                                    const struct stat& folderInfo) {
  // Only one folder is kept per device, so a later path on the same file system reuses the
  // descriptor already held.
  if (pending_.contains(folderInfo.st_dev)) return;
  // A folder that cannot be opened is skipped, and its file system goes unsynced.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) pending_.emplace(folderInfo.st_dev, fd);
}

int WrittenFileSystems::Sync() {
  int first = 0;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // A failed entry stays open and noted so that a later Sync retries it; only the first errno is
    // kept.
    if (::syncfs(it->second) != 0) {
      if (!first) first = errno;
      ++it;
      continue;
    }
    ::close(it->second);
    it = pending_.erase(it);
  }
  return first;
}

}  // namespace platform::posix
