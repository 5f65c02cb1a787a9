// Host file writes that never leave a half file: a new file is named only once it is whole.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform::posix {

// An open host file descriptor, closed when the object goes. Move-only.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes and reports the error a delayed write may only show here.
  int Close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

 private:
  int fd_;
};

// Opens `path` for reading and takes its status from the open file (so both name one file).
// Returns 0 or an errno value; `fd` and `info` are untouched on failure.
int OpenForReading(const std::filesystem::path& path, Fd* fd, struct stat* info);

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

// How a replacement is made, and what it reports beside its result.
struct ReplaceOptions {
  // The new file is written unnamed (where the file system has unnamed files) and named once
  // whole; false: under a hidden temporary name from the start, as where it has none.
  bool unnamedFile = true;
  // When given, receives the status of the target's folder taken after the change (untouched on
  // failure).
  struct stat* folderAfter = nullptr;
};

// Replaces `to` with a copy of `from`: its bytes, permission bits and modification time. The
// copy is written as an unnamed file in `to`'s folder (or, where the file system has none, under
// a hidden temporary name) and put in place of `to` in one step once whole, so a crash or a full
// disk leaves `to` as it was. The temporary files of `to` that writers which no longer run left
// behind (killed mid-replacement) are removed afterwards, whether the write succeeded or not, so
// that the next attempt finds their space free. Nothing is synced to the disk here: callers that
// promise durability note the file in WrittenFileSystems and sync once at the end. Returns 0 or
// an errno value.
int ReplaceWithCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// The same from a file already open for reading, `info` its status.
int ReplaceWithCopy(int from, const struct stat& info, const std::filesystem::path& to,
                    const ReplaceOptions& options = {});

// Replaces `to` with `bytes` in the same way. An existing `to` keeps its permission bits; a new
// file gets 0666 less the umask.
int ReplaceWithBytes(const std::filesystem::path& to, std::string_view bytes,
                     const ReplaceOptions& options = {});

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
  // Syncs each noted file system (data, then metadata such as renames) and forgets those that
  // synced. Returns 0 or the first errno; a file system that failed stays noted.
  int Sync();

 private:
  std::map<std::uint64_t, int> pending_;  // device -> an open folder on it
};

// Reads a whole file. Returns 0 or an errno value; `bytes` is untouched on failure.
int ReadHostFile(const std::filesystem::path& path, std::string* bytes);

// Reads a whole file to its end, keeping nothing. Returns 0 or an errno value (EISDIR for a
// folder).
int ReadThroughHostFile(const std::filesystem::path& path);

// Calls `visit` with the name of each entry of `folder` except "." and "..", in the folder's own
// order. Returns 0 or an errno value; never throws.
int ListFolder(const std::filesystem::path& folder,
               const std::function<void(const std::string& name)>& visit);

// What a folder's listing tells of an entry's kind without a look at the entry itself. Links,
// and entries of file systems that do not tell, are kUnknown.
enum class ListedKind { kFile, kFolder, kOther, kUnknown };

// ListFolder with each entry's kind as the listing tells it.
int ListFolderWithKinds(const std::filesystem::path& folder,
                        const std::function<void(const std::string& name, ListedKind kind)>& visit);

}  // namespace platform::posix
