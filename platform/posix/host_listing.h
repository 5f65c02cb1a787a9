// Listings of host folders, with the kinds of entry the listing tells.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform::posix {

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
