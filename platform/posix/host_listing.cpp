// Listings of host folders, with the kinds of entry the listing tells.
#include "host_listing.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform::posix {

namespace {

// d_type describes a link itself, not its target, so a link reports kUnknown like an untyped
// entry; any other type, such as a device, pipe or socket, falls through to kOther.
ListedKind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return ListedKind::kFile;
    case DT_DIR:
      return ListedKind::kFolder;
    case DT_LNK:
    case DT_UNKNOWN:
      return ListedKind::kUnknown;
  }
  return ListedKind::kOther;
}

}  // namespace

int ListFolder(const std::filesystem::path& folder,
               const std::function<void(const std::string& name)>& visit) {
  return ListFolderWithKinds(folder, [&](const std::string& name, ListedKind) { visit(name); });
}

int ListFolderWithKinds(
    const std::filesystem::path& folder,
    const std::function<void(const std::string& name, ListedKind kind)>& visit) {
  // The unique_ptr calls closedir on every exit, including a readdir error or an exception thrown
  // by visit.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return errno;
  for (;;) {
    // readdir returns null both at the end and on failure, leaving errno untouched at the end, so
    // clearing it first makes a normal end return 0.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) return errno;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      visit(entry->d_name, KindOf(entry->d_type));
    }
  }
}

}  // namespace platform::posix
