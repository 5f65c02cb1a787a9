// The file calls over the machine's drives: Windows paths and codes on host files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <system_error>

#include "folder_listings.h"
#include "host_copy.h"
#include "host_fd.h"
#include "host_listing.h"
#include "host_replace.h"
#include "paths.h"
#include "platform/win_text.h"
#include "rules/files.h"
#include "service_parts.h"
#include "written_file_systems.h"

namespace platform::posix {

namespace {

namespace fs = std::filesystem;

DWORD CodeOfErrno(int error) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EEXIST:
      return kErrorAlreadyExists;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    case EIO:
      return kErrorWriteFault;
  }
  return kErrorAccessDenied;  // EACCES, EPERM, EROFS, EISDIR and whatever else refuses
}

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

bool IsFolder(const fs::path& path) {
  const std::optional<struct stat> info = StatOf(path);
  return info && S_ISDIR(info->st_mode);
}

// A missing file in an existing folder is "file not found"; a missing folder on the way is
// "path not found", as Windows tells them apart.
DWORD MissingCode(const fs::path& host) {
  return IsFolder(host.parent_path()) ? kErrorFileNotFound : kErrorPathNotFound;
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

// Root ignores permission bits, so the read-only attribute is read from the mode itself.
bool IsReadOnly(const struct stat& info) {
  return !S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

DWORD AttributesOf(const std::string& host, const struct stat& info) {
  DWORD attributes = S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeArchive;
  if (IsReadOnly(info)) attributes |= kFileAttributeReadOnly;
  if (IsHiddenName(SplitFolder(host).name)) attributes |= kFileAttributeHidden;
  return attributes;
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// The status of `host` (links followed), or nothing when it is missing: what its resolution saw,
// unless that was a link.
std::optional<struct stat> StatusOf(const std::string& host, const EntrySeen& seen) {
  if (!seen.looked || (seen.status && S_ISLNK(seen.status->st_mode))) return StatOf(host);
  return seen.status;
}

// Whether a replacing write may take a destination whose status is `existing`: nothing stands
// there, or an entry that Windows opens for writing. A missing folder shows in the write itself.
DWORD CheckReplaceable(const std::string& host, const std::optional<struct stat>& existing) {
  return existing ? rules::CheckReplaceable(AttributesOf(host, *existing)) : kErrorSuccess;
}

struct Entry {
  std::string name;
  bool folder = false;
};

// The entries of a folder that are neither hidden nor special (sockets, devices), whose names
// Windows can spell and that are of the machine (`onMachine` decides for links); links are
// followed. Sorted as a case-insensitive listing. A link out of the machine's drives is left
// out as a dangling one is, rather than failing the listing: the rest of the folder stays
// usable, and nothing outside the drives is read through the machine.
DWORD VisibleEntries(const fs::path& folder, std::vector<Entry>* entries,
                     const std::function<bool(const fs::path& link)>& onMachine) {
  std::vector<Entry> found;
  const int error = ListFolderWithKinds(folder, [&](const std::string& name, ListedKind kind) {
    if (IsHiddenName(name) || !IsWindowsName(name)) return;
    if (kind == ListedKind::kUnknown) {
      struct stat own {};
      if (::lstat((folder / name).c_str(), &own) != 0) return;
      if (S_ISLNK(own.st_mode) && !onMachine(folder / name)) return;
      const std::optional<struct stat> info =
          S_ISLNK(own.st_mode) ? StatOf(folder / name) : std::optional<struct stat>(own);
      if (!info) return;
      kind = S_ISDIR(info->st_mode)   ? ListedKind::kFolder
             : S_ISREG(info->st_mode) ? ListedKind::kFile
                                      : ListedKind::kOther;
    }
    if (kind != ListedKind::kOther) found.push_back({name, kind == ListedKind::kFolder});
  });
  if (error) return CodeOfErrno(error);
  std::sort(found.begin(), found.end(),
            [](const Entry& a, const Entry& b) { return LessIgnoreCase(a.name, b.name); });
  *entries = std::move(found);
  return kErrorSuccess;
}

// The folder that copies are being written into, held open so that each copy makes and names
// its file through it instead of walking the folder's whole path again. It serves a path only
// while the path names that same folder, as its kept listing has just seen.
class HeldFolder {
 public:
  // A descriptor of `path`, which named the folder `identity` at the caller's last look; -1 when
  // it no longer does (the caller then goes by the path). Valid until the next call.
  int Descriptor(const std::string& path, const FolderIdentity& identity) {
    if (fd_.get() >= 0 && identity == identity_ && path == path_) return fd_.get();
    Fd opened(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (opened.get() < 0 || ::fstat(opened.get(), &info) != 0 ||
        !(FolderIdentity{info.st_dev, info.st_ino} == identity)) {
      return -1;
    }
    fd_ = std::move(opened);
    path_ = path;
    identity_ = identity;
    return fd_.get();
  }

 private:
  std::string path_;
  FolderIdentity identity_;
  Fd fd_;
};

class PosixFiles final : public Files {
 public:
  explicit PosixFiles(const Machine& machine) : machine_(machine) {}

  DWORD CopyFileA(const std::string& from, const std::string& to) override {
    Fd fd;
    struct stat info {};
    if (DWORD code = OpenSource(from, &fd, &info)) return code;
    std::string destination;
    EntrySeen seen;
    if (DWORD code = ToHostPath(machine_, to, &destination, &seen, Expect::kNewEntry)) return code;
    if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
    if (DWORD code = CheckReplaceable(destination, StatusOf(destination, seen))) return code;
    const int folderFd =
        seen.folder ? heldFolder_.Descriptor(SplitFolder(destination).folder, *seen.folder) : -1;
    struct stat folderAfter {};
    return Replaced(destination,
                    ReplaceWithCopy(fd.get(), info, destination,
                                    {.folderAfter = &folderAfter, .folderFd = folderFd}),
                    folderAfter);
  }

  DWORD CreateDirectoryA(const std::string& path) override {
    fs::path host;
    if (DWORD code = ToHostPath(machine_, path, &host)) return code;
    struct stat info {};
    if (::lstat(host.c_str(), &info) == 0) return kErrorAlreadyExists;
    if (!IsFolder(host.parent_path())) return kErrorPathNotFound;
    return Created(host, ::mkdir(host.c_str(), 0777) == 0 ? 0 : errno);
  }

  DWORD DeleteFileA(const std::string& path) override {
    fs::path host;
    EntrySeen seen;
    if (DWORD code = ToHostPath(machine_, path, &host, &seen)) return code;
    const std::optional<struct stat> info = StatusOf(host, seen);
    if (!info) return MissingCode(host);
    if (S_ISDIR(info->st_mode) || IsReadOnly(*info)) return kErrorAccessDenied;
    const int error = ::unlink(host.c_str()) == 0 ? 0 : errno;
    if (!error) NoteRemoved(host.parent_path().native());
    return Wrote(host.parent_path(), error);
  }

  DWORD SetFileAttributesA(const std::string& path, DWORD attributes) override {
    std::string host;
    EntrySeen seen;
    if (DWORD code = ToHostPath(machine_, path, &host, &seen)) return code;
    const std::optional<struct stat> info = StatusOf(host, seen);
    if (!info) return MissingCode(host);
    // Only read-only maps onto the host; hidden is the name's, and folders keep their mode.
    if (S_ISDIR(info->st_mode)) return kErrorSuccess;
    const mode_t mode = (attributes & kFileAttributeReadOnly) ? (info->st_mode & ~mode_t{0222})
                                                              : (info->st_mode | S_IWUSR);
    if ((mode & 07777) == (info->st_mode & 07777)) return kErrorSuccess;
    return Wrote(host, ::chmod(host.c_str(), mode & 07777) == 0 ? 0 : errno);
  }

  DWORD GetFileAttributesA(const std::string& path, DWORD* attributes) override {
    if (!attributes) return kErrorInvalidParameter;
    fs::path host;
    EntrySeen seen;
    if (DWORD code = ToHostPath(machine_, path, &host, &seen)) return code;
    const std::optional<struct stat> info = StatusOf(host, seen);
    if (!info) return MissingCode(host);
    *attributes = AttributesOf(host, *info);
    return kErrorSuccess;
  }

  DWORD LookupEntry(const std::string& path, std::string* name) override {
    if (!name) return kErrorInvalidParameter;
    WindowsPath parsed;
    if (DWORD code = ParseWindowsPath(path, &parsed)) return code;
    fs::path folder;
    const std::size_t count = parsed.components.size();
    if (DWORD code = ResolveHostPath(machine_, parsed, count == 0 ? 0 : count - 1, &folder)) {
      return code;
    }
    if (count == 0) {
      *name = DriveRoot(parsed.drive);
      return kErrorSuccess;
    }
    std::string found;
    if (IsFolder(folder)) {
      std::vector<Entry> entries;
      if (DWORD code = VisibleEntries(folder, &entries, OnDrive(parsed.drive))) return code;
      found = FirstMatch(entries, parsed.components.back());
    }
    *name = std::move(found);
    return kErrorSuccess;
  }

  DWORD ListOrdinaryFiles(const std::string& pattern, std::vector<std::string>* names) override {
    if (!names) return kErrorInvalidParameter;
    WindowsPath parsed;
    if (DWORD code = ParseWindowsPath(pattern, &parsed)) return code;
    // "dir\" names a folder but no files in it.
    const bool noFilePart = EndsWithSeparator(pattern) || parsed.components.empty();
    const std::size_t folderCount = parsed.components.size() - (noFilePart ? 0 : 1);
    fs::path folder;
    if (DWORD code = ResolveHostPath(machine_, parsed, folderCount, &folder)) return code;
    // A folder reached through a link out of the drives is as missing as one that is not there.
    if (!IsFolder(folder) || !OnMachine(machine_, parsed.drive, folder)) return kErrorPathNotFound;
    std::vector<Entry> entries;
    if (DWORD code = VisibleEntries(folder, &entries, OnDrive(parsed.drive))) return code;
    std::vector<std::string> matches;
    for (Entry& entry : entries) {
      if (!noFilePart && !entry.folder && WildcardMatch(parsed.components.back(), entry.name)) {
        matches.push_back(std::move(entry.name));
      }
    }
    *names = std::move(matches);
    return kErrorSuccess;
  }

  DWORD WriteTextFile(const std::string& path, const std::vector<std::string>& lines) override {
    fs::path host;
    EntrySeen seen;
    if (DWORD code = ToHostPath(machine_, path, &host, &seen, Expect::kNewEntry)) return code;
    if (DWORD code = CheckReplaceable(host, StatusOf(host, seen))) return code;
    struct stat folderAfter {};
    return Replaced(host,
                    ReplaceWithBytes(host, rules::CrLfText(lines), {.folderAfter = &folderAfter}),
                    folderAfter);
  }

  DWORD ReadFileBytes(const std::string& path, std::string* bytes) override {
    if (!bytes) return kErrorInvalidParameter;
    fs::path host;
    if (DWORD code = ToHostPath(machine_, path, &host)) return code;
    const int error = ReadHostFile(host, bytes);
    if (error == ENOENT || error == ENOTDIR) return MissingCode(host);
    return CodeOfErrno(error);
  }

  DWORD ReadThrough(const std::string& path) override {
    fs::path host;
    if (DWORD code = ToHostPath(machine_, path, &host)) return code;
    const int error = ReadThroughHostFile(host);
    if (error == ENOENT || error == ENOTDIR) return MissingCode(host);
    return error == EIO ? kErrorReadFault : CodeOfErrno(error);
  }

  std::vector<std::string> GetLogicalDrives() override {
    std::vector<std::string> drives;
    for (const DriveMapping& drive : machine_.MappedDrives()) {
      drives.push_back(DriveRoot(drive.letter));
    }
    return drives;
  }

  DWORD FlushWrittenFiles() override { return CodeOfErrno(written_.Sync()); }

 private:
  // Opens a copy's source: first as spelled, which finds it whenever it is spelled as it is on
  // the disk, for no more than the open itself; otherwise through the resolution.
  DWORD OpenSource(const std::string& from, Fd* fd, struct stat* info) {
    if (const std::optional<std::string> spelled = SpelledHostPath(machine_, from)) {
      const int error = OpenForReading(*spelled, fd, info);
      if (error != ENOENT && error != ENOTDIR) return CodeOfErrno(error);
    }
    std::string source;
    if (DWORD code = ToHostPath(machine_, from, &source)) return code;
    if (const int error = OpenForReading(source, fd, info)) {
      return error == ENOENT || error == ENOTDIR ? MissingCode(source) : CodeOfErrno(error);
    }
    return kErrorSuccess;
  }

  // The code of a change to `host`; a change made is noted for FlushWrittenFiles.
  DWORD Wrote(const std::string& host, int error) {
    if (!error) written_.Note(host);
    return CodeOfErrno(error);
  }

  // The same for a new folder, which the kept folder listings learn too; one status of its
  // parent serves both.
  DWORD Created(const fs::path& host, int error) {
    if (error) return CodeOfErrno(error);
    const fs::path folder = host.parent_path();
    if (const std::optional<struct stat> info = StatOf(folder)) {
      NoteCreated(folder.native(), host.filename().native(), *info);
      written_.NoteFolder(folder, *info);
    }
    return kErrorSuccess;
  }

  // The same for a file a replacing write put in place, `folderAfter` its folder's status that
  // the write took afterwards (no folder when it could not).
  DWORD Replaced(const std::string& host, int error, const struct stat& folderAfter) {
    // The destination's folder is the one thing on the way a write may find missing.
    if (error == ENOENT || error == ENOTDIR) return kErrorPathNotFound;
    if (error) return CodeOfErrno(error);
    if (S_ISDIR(folderAfter.st_mode) && !written_.Holds(folderAfter.st_dev)) {
      written_.NoteFolder(SplitFolder(host).folder, folderAfter);
    }
    return kErrorSuccess;
  }

  std::function<bool(const fs::path&)> OnDrive(char drive) const {
    return [this, drive](const fs::path& link) { return OnMachine(machine_, drive, link); };
  }

  static std::string FirstMatch(const std::vector<Entry>& entries, const std::string& pattern) {
    return rules::FirstMatch(
        entries, pattern, [](const Entry& entry) -> const std::string& { return entry.name; },
        [](const Entry&) { return true; });
  }

  Machine machine_;
  WrittenFileSystems written_;
  HeldFolder heldFolder_;
};

}  // namespace

std::unique_ptr<Files> MakeFiles(const Machine& machine) {
  return std::make_unique<PosixFiles>(machine);
}

}  // namespace platform::posix
