// Host file writes that never leave a half file: a new file is named only once it is whole.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::posix {

// How a replacement is made, and what it reports beside its result.
struct ReplaceOptions {
  // The new file is written unnamed (where the file system has unnamed files) and named once
  // whole; false: under a hidden temporary name from the start, as where it has none.
  bool unnamedFile = true;
  // When given, receives the status of the target's folder taken after the change (untouched on
  // failure).
  struct stat* folderAfter = nullptr;
  // When not -1, an open descriptor of the target's folder (O_PATH will do), through which the
  // new file is made and named instead of through the folder's whole path.
  int folderFd = -1;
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
int ReplaceWithCopy(int from, const struct stat& info, const std::string& to,
                    const ReplaceOptions& options = {});

// Replaces `to` with `bytes` in the same way. An existing `to` keeps its permission bits; a new
// file gets 0666 less the umask.
int ReplaceWithBytes(const std::filesystem::path& to, std::string_view bytes,
                     const ReplaceOptions& options = {});

}  // namespace platform::posix
