// Windows paths of the emulated machine to host paths and back.
#include "paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "folder_listings.h"
#include "platform/win_text.h"

namespace platform::posix {

namespace {

namespace fs = std::filesystem;

// The status of `path` itself (a link is not followed), or nothing when there is no entry.
std::optional<struct stat> EntryStatus(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// The entry of `folder` that `name` names: the exact spelling when it exists, else the first
// entry (in byte order) equal but for case; nothing when neither exists.
std::optional<std::string> MatchEntry(const std::string& folder, const std::string& name) {
  if (EntryStatus(JoinFolder(folder, name))) return name;
  std::optional<std::string> entry;
  FindIgnoringCase(folder, name, &entry);
  return entry;
}

// The drive's folder with its real path, so that symlinked drives compare by their targets.
fs::path RealFolder(const fs::path& folder) {
  std::error_code error;
  fs::path real = fs::canonical(folder, error);
  return error ? folder.lexically_normal() : real;
}

// Components of `host` below `base`, when `base` holds it.
std::optional<std::vector<std::string>> Below(const fs::path& base, const fs::path& host) {
  auto b = base.begin(), h = host.begin();
  for (; b != base.end(); ++b, ++h) {
    if (b->empty()) continue;  // the empty last element of a path ending in a separator
    if (h == host.end() || *b != *h) return std::nullopt;
  }
  std::vector<std::string> components;
  for (; h != host.end(); ++h) {
    if (!h->empty()) components.push_back(h->string());
  }
  return components;
}

// The host path of the first `count` components below the drive's entry as spelled, when every
// one of them is a Windows name. A drive without its entry (Z: as the host's root) or a path of
// no components has none: those take the walk. Host paths are built as strings here: a copy
// resolves two or three paths, and a path object splits itself anew at every step.
std::optional<std::string> Spelled(const Machine& machine, const WindowsPath& path,
                                   std::size_t count) {
  if (count == 0) return std::nullopt;
  std::string host = machine.driveEntryString(path.drive);
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsWindowsName(path.components[i])) return std::nullopt;
    host += '/';
    host += path.components[i];
  }
  return host;
}

// The entry that the kept listing of `host`'s folder names for `host`, or `host` itself when it
// names none; nothing when no listing of that folder is kept.
std::optional<std::string> FoundInKeptListing(const std::string& host, EntrySeen* seen) {
  const FolderAndName split = SplitFolder(host);
  std::optional<std::string> entry;
  FolderIdentity folder;
  if (!FindInKeptListing(split.folder, split.name, &entry, &folder)) return std::nullopt;
  if (!entry) {
    if (seen) *seen = {true, std::nullopt, folder};
    return host;
  }
  std::string found = JoinFolder(split.folder, *entry);
  if (seen) *seen = {true, EntryStatus(found), folder};
  return found;
}

// The path as spelled when the host finds it so: then each component exists in its exact
// spelling, which is what the walk below would choose, and one call replaces a call per
// component. Otherwise, the folder as spelled with its last component matched in the folder's
// kept listing: a new file in an existing folder, or another case of an existing one, costs a
// call or two instead of a walk, and neither way needs to look at the entry again.
std::optional<std::string> FoundAsSpelled(const Machine& machine, const WindowsPath& path,
                                          std::size_t count, EntrySeen* seen, Expect expect) {
  std::optional<std::string> host = Spelled(machine, path, count);
  if (!host) return std::nullopt;
  if (expect == Expect::kNewEntry && count >= 2) {
    if (std::optional<std::string> found = FoundInKeptListing(*host, seen)) return found;
  }
  if (std::optional<struct stat> status = EntryStatus(*host)) {
    if (seen) *seen = {true, status, std::nullopt};
    return host;
  }
  if (count < 2) return std::nullopt;
  const FolderAndName split = SplitFolder(*host);
  std::optional<std::string> entry;
  if (FindIgnoringCase(split.folder, split.name, &entry) != 0) return std::nullopt;
  if (!entry) {
    if (seen) *seen = {true, std::nullopt, std::nullopt};
    return host;
  }
  return JoinFolder(split.folder, *entry);
}

}  // namespace

bool OnMachine(const Machine& machine, char drive, const fs::path& host) {
  const std::vector<DriveMapping> drives = machine.MappedDrives();
  const bool mapped = std::any_of(drives.begin(), drives.end(), [drive](const DriveMapping& d) {
    return d.letter == (drive & ~0x20);
  });
  if (!mapped) return true;  // Z: as the host's root holds every host path
  std::error_code error;
  const fs::path real = fs::canonical(host, error);
  if (error) return false;
  return std::any_of(drives.begin(), drives.end(), [&](const DriveMapping& d) {
    return Below(RealFolder(d.hostFolder), real).has_value();
  });
}

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

DWORD ResolveHostPath(const Machine& machine, const WindowsPath& path, std::size_t count,
                      std::string* host, EntrySeen* seen, Expect expect) {
  count = std::min(count, path.components.size());
  if (std::optional<std::string> found = FoundAsSpelled(machine, path, count, seen, expect)) {
    *host = std::move(*found);
    return kErrorSuccess;
  }
  const std::optional<fs::path> drive = machine.DriveFolder(path.drive);
  std::error_code error;
  if (!drive || !fs::is_directory(*drive, error)) return kErrorNotReady;
  std::string current = drive->native();
  bool matching = true;  // below a missing component nothing can be listed
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& component = path.components[i];
    if (!IsWindowsName(component)) return kErrorInvalidName;
    std::optional<std::string> entry = matching ? MatchEntry(current, component) : std::nullopt;
    matching = entry.has_value();
    current = JoinFolder(current, entry ? *entry : component);
  }
  *host = std::move(current);
  return kErrorSuccess;
}

DWORD ResolveHostPath(const Machine& machine, const WindowsPath& path, std::size_t count,
                      fs::path* host, EntrySeen* seen, Expect expect) {
  std::string resolved;
  const DWORD code = ResolveHostPath(machine, path, count, &resolved, seen, expect);
  if (code == kErrorSuccess) *host = std::move(resolved);
  return code;
}

DWORD ToHostPath(const Machine& machine, std::string_view windowsPath, std::string* host,
                 EntrySeen* seen, Expect expect) {
  WindowsPath parsed;
  if (DWORD code = ParseWindowsPath(windowsPath, &parsed)) return code;
  return ResolveHostPath(machine, parsed, parsed.components.size(), host, seen, expect);
}

DWORD ToHostPath(const Machine& machine, std::string_view windowsPath, fs::path* host,
                 EntrySeen* seen, Expect expect) {
  std::string resolved;
  const DWORD code = ToHostPath(machine, windowsPath, &resolved, seen, expect);
  if (code == kErrorSuccess) *host = std::move(resolved);
  return code;
}

std::optional<std::string> SpelledHostPath(const Machine& machine, std::string_view windowsPath) {
  WindowsPath parsed;
  if (ParseWindowsPath(windowsPath, &parsed) != kErrorSuccess) return std::nullopt;
  return Spelled(machine, parsed, parsed.components.size());
}

DWORD ToWindowsPath(const Machine& machine, const fs::path& host, std::string* windows) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(fs::absolute(host), error);
  if (error) real = fs::absolute(host).lexically_normal();
  char bestLetter = 'Z';
  std::vector<std::string> bestComponents;
  std::size_t bestDepth = 0;
  bool found = false;
  for (const DriveMapping& drive : machine.MappedDrives()) {
    const fs::path base = RealFolder(drive.hostFolder);
    const std::size_t depth = std::distance(base.begin(), base.end());
    std::optional<std::vector<std::string>> below = Below(base, real);
    if (below && (!found || depth > bestDepth)) {
      found = true;
      bestLetter = drive.letter;
      bestDepth = depth;
      bestComponents = std::move(*below);
    }
  }
  if (!found) bestComponents = *Below("/", real);
  std::string path = DriveRoot(bestLetter);
  for (std::size_t i = 0; i < bestComponents.size(); ++i) {
    if (!IsWindowsName(bestComponents[i])) return kErrorInvalidName;
    if (i > 0) path += '\\';
    path += bestComponents[i];
  }
  *windows = std::move(path);
  return kErrorSuccess;
}

}  // namespace platform::posix
