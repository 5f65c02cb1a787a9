// Case-insensitive lookups of names in host folders, each folder listed once while it is unchanged.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// Sets `entry` to the entry of `folder` equal to `name` but for case (the first in byte order
// when several are), or to nothing. Returns 0, or an errno value when `folder` cannot be listed
// (ENOENT or ENOTDIR when it is no folder); `entry` is untouched then. A folder's listing is kept
// between calls and taken again once the folder's modification time moves; NoteCreated keeps it
// current through this process's own writes, so that filling a folder file by file lists it once
// instead of once per file. A change by another process is seen from the folder's time (kernels
// with fine-grained timestamps tell two changes in one clock tick apart).
int FindIgnoringCase(const std::string& folder, std::string_view name,
                     std::optional<std::string>* entry);

// The same answer (an exact spelling first), but only from a listing of `folder` kept already:
// false, without a look at the disk, when none is kept. A write that fills a folder asks so for
// each new name, which then costs one look at the folder instead of a vain search for the name.
// `identity`, when given, learns which folder `folder` named at that look.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};
bool FindInKeptListing(const std::string& folder, std::string_view name,
                       std::optional<std::string>* entry, FolderIdentity* identity = nullptr);

// The entries of `folder` whose names begin with `prefix` (exactly, case counted), from the kept
// listing. `folderNow`, when given, is the folder's status just taken, which spares one more
// look. Returns 0 or an errno value; `names` is untouched on failure.
int EntriesStartingWith(const std::string& folder, std::string_view prefix,
                        std::vector<std::string>* names, const struct stat* folderNow = nullptr);

// This process has just created or replaced the entry `name` (a file or a folder) of `folder`;
// `folderNow` is the status of the folder taken after the change.
void NoteCreated(const std::string& folder, std::string_view name, const struct stat& folderNow);

// This process has just removed an entry of `folder`.
void NoteRemoved(const std::string& folder);

// A host path's folder and last name, split at its last separator ("/a/b" gives "/a" and "b",
// "/b" gives "/" and "b", "b" gives "" and "b"): what parent_path() and filename() give, without
// building a path object of each.
struct FolderAndName {
  std::string folder;
  std::string_view name;  // a part of the split string
};
FolderAndName SplitFolder(const std::string& path);

// Its inverse: `folder`/`name`, with one separator between them also when `folder` is the root.
std::string JoinFolder(const std::string& folder, std::string_view name);

}  // namespace platform::posix
