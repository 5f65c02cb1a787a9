// The file systems that written host files live on, synced together at the end.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>

namespace platform::posix {

// The file systems that written files live on, synced together later: one pass at the end
// instead of a sync per file, which would make the disk's latency the cost of every file.
// Holds one open folder per noted file system until it is synced or the object goes.
class WrittenFileSystems {
 public:
  WrittenFileSystems() = default;
  ~WrittenFileSystems();
  WrittenFileSystems(const WrittenFileSystems&) = delete;
  WrittenFileSystems& operator=(const WrittenFileSystems&) = delete;

  // Notes the file system that holds `path` (an existing file or folder); ignored when it
  // cannot be examined, for then nothing was written there.
  void Note(const std::filesystem::path& path);
  // The same for a file just written into `folder`, whose status `folderInfo` holds.
  void NoteFolder(const std::filesystem::path& folder, const struct stat& folderInfo);
  // Whether the file system `device` is noted already, so that a caller may spare the work.
  bool Holds(dev_t device) const { return pending_.contains(device); }
  // Syncs each noted file system (data, then metadata such as renames) and forgets those that
  // synced. Returns 0 or the first errno; a file system that failed stays noted.
  int Sync();

 private:
  std::map<std::uint64_t, int> pending_;  // device -> an open folder on it
};

}  // namespace platform::posix
