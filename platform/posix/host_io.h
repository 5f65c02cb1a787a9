// Host file writes that never leave a half file: temporary file beside the target, then rename.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform::posix {

// Replaces `to` with a copy of `from`: its bytes, permission bits and modification time. The
// copy is written under a hidden temporary name in `to`'s folder, synced, and renamed over
// `to`, so a crash or a full disk leaves `to` as it was. Returns 0 or an errno value.
int ReplaceWithCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// Replaces `to` with `bytes` in the same way. An existing `to` keeps its permission bits; a new
// file gets 0666 less the umask.
int ReplaceWithBytes(const std::filesystem::path& to, std::string_view bytes);

// Reads a whole file. Returns 0 or an errno value; `bytes` is untouched on failure.
int ReadHostFile(const std::filesystem::path& path, std::string* bytes);

// Calls `visit` with the name of each entry of `folder` except "." and "..", in the folder's own
// order. Returns 0 or an errno value; never throws.
int ListFolder(const std::filesystem::path& folder,
               const std::function<void(const std::string& name)>& visit);

}  // namespace platform::posix
