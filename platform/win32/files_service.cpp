// The file calls on kernel32: Windows paths as they are, with the layer's whole-or-nothing
// replacements written in a folder of the writer's own and moved into place with MoveFileExA.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win_text.h"
#include "rules/files.h"
#include "service_parts.h"

// The system's macros name HANDLE, which inside namespace platform is the layer's own type.
static const ::HANDLE kSystemInvalidHandle = INVALID_HANDLE_VALUE;

namespace platform::win32 {

namespace {

constexpr ::DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder part of a path ("C:\WINDOWS" of "C:\WINDOWS\my.ini"), with the root's separator
// kept ("C:\" of "C:\Setup.iss"); empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of("\\/");
  if (last == std::string::npos) return {};
  if (last == 2 && path.size() > 1 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, last);
}

std::string NameOf(const std::string& path) {
  const std::size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? path : path.substr(last + 1);
}

// "C:\" of "c:\mysql"; nothing for a path without a drive letter.
std::optional<std::string> DriveRootOf(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const char letter = path[0];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
  return std::string(1, static_cast<char>(letter & ~0x20)) + ":\\";
}

bool IsDriveRoot(const std::string& path) {
  return DriveRootOf(path) && (path.size() == 2 || (path.size() == 3 && IsSeparator(path[2])));
}

std::optional<::DWORD> AttributesOf(const std::string& path) {
  const ::DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == kNoAttributes) return std::nullopt;
  return attributes;
}

bool IsFolder(const std::string& path) {
  const std::optional<::DWORD> attributes = AttributesOf(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsOrdinary(::DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// A file handle closed when it goes out of scope.
class File {
 public:
  explicit File(::HANDLE handle) : handle_(handle) {}
  ~File() {
    if (valid()) ::CloseHandle(handle_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool valid() const { return handle_ != kSystemInvalidHandle; }
  ::HANDLE get() const { return handle_; }

 private:
  ::HANDLE handle_;
};

DWORD WriteWhole(const std::string& path, const std::string& bytes) {
  File file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastError();
  std::size_t written = 0;
  while (written < bytes.size()) {
    ::DWORD chunk = 0;
    const auto want = static_cast<::DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
    if (!::WriteFile(file.get(), bytes.data() + written, want, &chunk, nullptr)) return LastError();
    written += chunk;
  }
  return kErrorSuccess;
}

// Flushes one file's data and its entry to the disk; a file gone since is nothing to flush.
DWORD FlushFile(const std::string& path) {
  File file(::CreateFileA(path.c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD code = LastError();
    return code == kErrorFileNotFound || code == kErrorPathNotFound ? kErrorSuccess : code;
  }
  return ::FlushFileBuffers(file.get()) ? kErrorSuccess : LastError();
}

// The same for a file that may be read-only, which cannot be opened for writing: its flush
// lifts the flag for a moment. Most files are not, so the flag is only looked at on a refusal.
DWORD FlushWrittenFile(const std::string& path) {
  const DWORD code = FlushFile(path);
  if (code != kErrorAccessDenied) return code;
  const std::optional<::DWORD> attributes = AttributesOf(path);
  if (!attributes || !(*attributes & FILE_ATTRIBUTE_READONLY)) return code;
  ::SetFileAttributesA(path.c_str(), *attributes & ~FILE_ATTRIBUTE_READONLY);
  const DWORD flushed = FlushFile(path);
  ::SetFileAttributesA(path.c_str(), *attributes);
  return flushed;
}

// Flushes everything cached for the volume of `root` ("C:\") in one call, as an administrator
// may; false where the system refuses it (no administrator, a system without it), for the caller
// to flush file by file.
bool FlushVolume(const std::string& root) {
  const std::string device = "\\\\.\\" + root.substr(0, 2);
  File volume(::CreateFileA(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr));
  return volume.valid() && ::FlushFileBuffers(volume.get());
}

struct Entry {
  std::string name;
  ::DWORD attributes = 0;
};

// Every entry of a folder but "." and "..", sorted as a case-insensitive listing.
DWORD ListFolder(const std::string& folder, std::vector<Entry>* entries) {
  std::string pattern = folder;
  if (!pattern.empty() && !IsSeparator(pattern.back())) pattern += '\\';
  pattern += '*';
  ::WIN32_FIND_DATAA found{};
  const ::HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
  if (search == kSystemInvalidHandle) {
    const DWORD code = LastError();
    return code == ERROR_FILE_NOT_FOUND ? kErrorSuccess : code;  // an empty root
  }
  std::vector<Entry> listed;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") listed.push_back({name, found.dwFileAttributes});
  } while (::FindNextFileA(search, &found));
  const DWORD code = LastError();
  ::FindClose(search);
  if (code != ERROR_NO_MORE_FILES) return code;
  std::sort(listed.begin(), listed.end(),
            [](const Entry& a, const Entry& b) { return LessIgnoreCase(a.name, b.name); });
  *entries = std::move(listed);
  return kErrorSuccess;
}

// A drive the system cannot read gives ERROR_NOT_READY, whatever the system said about the path.
bool DriveReadable(const std::string& path) {
  const std::optional<std::string> root = DriveRootOf(path);
  return !root || IsFolder(*root);
}

// Windows folds more than ASCII letters; a name beyond ASCII is looked at on the disk itself.
bool AsciiOnly(const std::string& name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct IgnoringCase {
  bool operator()(const std::string& a, const std::string& b) const { return LessIgnoreCase(a, b); }
};

// The names of a folder as one listing saw them, kept while the folder's last change stays where
// it was then: each entry added, removed or renamed moves it.
struct KeptFolder {
  ::FILETIME stamp{};
  std::set<std::string, IgnoringCase> names;
};

bool SameTime(const ::FILETIME& a, const ::FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The last change of `folder`, or the error that tells it is no folder.
DWORD FolderStamp(const std::string& folder, ::FILETIME* stamp) {
  ::WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(folder.c_str(), GetFileExInfoStandard, &data) ||
      !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return kErrorPathNotFound;
  }
  *stamp = data.ftLastWriteTime;
  return kErrorSuccess;
}

// Copies and text files are written in a hidden folder of the writer's own inside the
// destination's folder,
// ".zenlo-PID", and renamed into place once whole: a broken-off copy never replaces anything,
// and the temporary names are looked up among a few entries instead of among the thousands of
// files being installed (a FAT folder, or Wine's on a case-sensitive host, is searched entry by
// entry). A folder whose writer no longer runs is stale: it is emptied and removed.
constexpr char kCopyFolderPrefix[] = ".zenlo-";

// The writer's process id in a copy folder's name; nothing for any other name.
std::optional<::DWORD> CopyFolderWriter(const std::string& name) {
  const std::string prefix = kCopyFolderPrefix;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  ::DWORD pid = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 0xFFFFFFF) return std::nullopt;
    pid = pid * 10 + static_cast<::DWORD>(name[i] - '0');
  }
  return pid;
}

// Whether a process with this id runs; one whose id cannot be opened for another reason than
// its absence counts as running, so that nothing of a live writer is removed.
bool ProcessRuns(::DWORD pid) {
  const ::HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

// Removes a file whatever its attributes; a failure leaves it for a later writer.
void RemoveFile(const std::string& path) {
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(path.c_str());
}

// Empties and removes a stale copy folder; what cannot be removed stays for a later writer.
void RemoveCopyFolder(const std::string& folder) {
  std::vector<Entry> entries;
  if (ListFolder(folder, &entries) == kErrorSuccess) {
    for (const Entry& entry : entries) {
      RemoveFile(folder + "\\" + entry.name);
    }
  }
  ::SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryA(folder.c_str());
}

class Win32Files final : public Files {
 public:
  ~Win32Files() override {
    for (const std::string& folder : copyFolders_) ::RemoveDirectoryA(folder.c_str());
  }

  DWORD CopyFileA(const std::string& from, const std::string& to) override {
    const std::optional<::DWORD> source = AttributesOf(from);
    if (!source) return LastError();
    if (*source & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
    // The system's copy carries the source's attributes and times.
    return Replace(to, [&](const std::string& temporary) {
      return ::CopyFileA(from.c_str(), temporary.c_str(), TRUE) ? kErrorSuccess : LastError();
    });
  }

  DWORD CreateDirectoryA(const std::string& path) override {
    return ::CreateDirectoryA(path.c_str(), nullptr) ? kErrorSuccess : LastError();
  }

  DWORD DeleteFileA(const std::string& path) override {
    return ::DeleteFileA(path.c_str()) ? kErrorSuccess : LastError();
  }

  DWORD SetFileAttributesA(const std::string& path, DWORD attributes) override {
    return ::SetFileAttributesA(path.c_str(), attributes) ? kErrorSuccess : LastError();
  }

  DWORD GetFileAttributesA(const std::string& path, DWORD* attributes) override {
    if (!attributes) return kErrorInvalidParameter;
    const std::optional<::DWORD> found = AttributesOf(path);
    if (!found) return LastError();
    *attributes = *found;
    return kErrorSuccess;
  }

  DWORD LookupEntry(const std::string& path, std::string* name) override {
    if (!name) return kErrorInvalidParameter;
    if (!DriveReadable(path)) return kErrorNotReady;
    if (IsDriveRoot(path)) {
      *name = *DriveRootOf(path);
      return kErrorSuccess;
    }
    std::vector<Entry> entries;
    const std::string folder = FolderOf(path);
    if (IsFolder(folder.empty() ? "." : folder)) {
      if (DWORD code = ListFolder(folder.empty() ? "." : folder, &entries)) return code;
    }
    *name = FirstMatch(entries, NameOf(path));
    return kErrorSuccess;
  }

  DWORD ListOrdinaryFiles(const std::string& pattern, std::vector<std::string>* names) override {
    if (!names) return kErrorInvalidParameter;
    // "dir\" names a folder but no files in it.
    const bool noFilePart = !pattern.empty() && IsSeparator(pattern.back());
    const std::string folder = noFilePart ? pattern : FolderOf(pattern);
    if (!IsFolder(folder.empty() ? "." : folder)) return kErrorPathNotFound;
    std::vector<Entry> entries;
    if (DWORD code = ListFolder(folder.empty() ? "." : folder, &entries)) return code;
    std::vector<std::string> matches;
    const std::string filePart = NameOf(pattern);
    for (Entry& entry : entries) {
      const bool file = !(entry.attributes & FILE_ATTRIBUTE_DIRECTORY);
      // Our own wildcard rules on the long name: the system's would also match short 8.3 names.
      if (!noFilePart && file && IsOrdinary(entry.attributes) &&
          WildcardMatch(filePart, entry.name)) {
        matches.push_back(std::move(entry.name));
      }
    }
    *names = std::move(matches);
    return kErrorSuccess;
  }

  DWORD WriteTextFile(const std::string& path, const std::vector<std::string>& lines) override {
    const std::string bytes = rules::CrLfText(lines);
    return Replace(path,
                   [&](const std::string& temporary) { return WriteWhole(temporary, bytes); });
  }

  DWORD ReadFileBytes(const std::string& path, std::string* bytes) override {
    if (!bytes) return kErrorInvalidParameter;
    File file(::CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastError();
    std::string read;
    char chunk[65536];
    for (;;) {
      ::DWORD got = 0;
      if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return LastError();
      if (got == 0) break;
      read.append(chunk, got);
    }
    *bytes = std::move(read);
    return kErrorSuccess;
  }

  DWORD ReadThrough(const std::string& path) override {
    File file(::CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return LastError();
    std::vector<char> chunk(1 << 20);
    for (;;) {
      ::DWORD got = 0;
      if (!::ReadFile(file.get(), chunk.data(), static_cast<::DWORD>(chunk.size()), &got,
                      nullptr)) {
        return LastError();
      }
      if (got == 0) return kErrorSuccess;
    }
  }

  std::vector<std::string> GetLogicalDrives() override {
    const ::DWORD mask = ::GetLogicalDrives();
    std::vector<std::string> drives;
    for (int letter = 0; letter < 26; ++letter) {
      if (mask & (1u << letter))
        drives.push_back(std::string(1, static_cast<char>('A' + letter)) + ":\\");
    }
    return drives;
  }

  // Each volume written to is flushed whole where the system allows it, else file by file;
  // folders and deletions are in the file system's journal once the files they hold are.
  DWORD FlushWrittenFiles() override {
    std::set<std::string> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(written_);
    }
    std::map<std::string, std::vector<std::string>> byVolume;  // "" for paths without a drive
    for (const std::string& path : pending)
      byVolume[DriveRootOf(path).value_or("")].push_back(path);
    DWORD first = kErrorSuccess;
    std::set<std::string> failed;
    for (const auto& [root, paths] : byVolume) {
      if (!root.empty() && FlushVolume(root)) continue;
      for (const std::string& path : paths) {
        const DWORD code = FlushWrittenFile(path);
        if (code == kErrorSuccess) continue;
        if (first == kErrorSuccess) first = code;
        failed.insert(path);
      }
    }
    std::lock_guard lock(mutex_);
    written_.merge(failed);  // what failed stays pending for a later call
    return first;
  }

 private:
  // CheckReplaceable, with the destination's absence answered from the folder's kept listing:
  // a new file costs a look at its folder instead of a vain search for its name.
  DWORD CheckReplaceableListed(const std::string& folder, const std::string& to) {
    const std::string name = NameOf(to);
    const KeptFolder* kept = nullptr;
    if (DWORD code = CurrentListing(folder, &kept)) return code;
    if (AsciiOnly(name) && !kept->names.contains(name)) return kErrorSuccess;
    const std::optional<::DWORD> existing = AttributesOf(to);
    return existing ? rules::CheckReplaceable(*existing) : kErrorSuccess;
  }

  // The kept listing of `folder` as it is now, listed again when the folder changed.
  DWORD CurrentListing(const std::string& folder, const KeptFolder** kept) {
    ::FILETIME stamp{};
    if (DWORD code = FolderStamp(folder, &stamp)) return code;
    const std::string key = AsciiFold(folder);
    auto it = kept_.find(key);
    if (it == kept_.end() || !SameTime(it->second.stamp, stamp)) {
      std::vector<Entry> entries;
      if (DWORD code = ListFolder(folder, &entries)) return code;
      KeptFolder listing{stamp, {}};
      for (Entry& entry : entries) listing.names.insert(std::move(entry.name));
      if (kept_.size() >= 32) kept_.clear();  // a few folders are filled at a time
      it = kept_.insert_or_assign(key, std::move(listing)).first;
    }
    *kept = &it->second;
    return kErrorSuccess;
  }

  // This writer has just added `name` to `folder`: the kept listing learns it and the folder's
  // new stamp, so that the next file needs no new listing.
  void Added(const std::string& folder, const std::string& name) {
    const auto it = kept_.find(AsciiFold(folder));
    if (it == kept_.end()) return;
    if (FolderStamp(folder, &it->second.stamp) != kErrorSuccess) {
      kept_.erase(it);
      return;
    }
    it->second.names.insert(name);
  }

  // This writer's copy folder inside `folder`, made on its first copy there, when the stale
  // folders of writers that no longer run are removed too.
  DWORD CopyFolderIn(const std::string& folder, std::string* copyFolder) {
    const std::string name = kCopyFolderPrefix + std::to_string(::GetCurrentProcessId());
    *copyFolder = (folder.back() == '\\' ? folder : folder + "\\") + name;
    if (copyFolders_.contains(*copyFolder)) return kErrorSuccess;
    const KeptFolder* kept = nullptr;
    if (DWORD code = CurrentListing(folder, &kept)) return code;
    std::vector<std::string> stale;
    for (const std::string& entry : kept->names) {
      const std::optional<::DWORD> writer = CopyFolderWriter(entry);
      if (writer && *writer != ::GetCurrentProcessId() && !ProcessRuns(*writer)) {
        stale.push_back(entry);
      }
    }
    const std::string prefix = folder.back() == '\\' ? folder : folder + '\\';
    for (const std::string& entry : stale) RemoveCopyFolder(prefix + entry);
    if (!::CreateDirectoryA(copyFolder->c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return LastError();
    }
    ::SetFileAttributesA(copyFolder->c_str(), FILE_ATTRIBUTE_HIDDEN);
    Added(folder, name);
    copyFolders_.insert(*copyFolder);
    return kErrorSuccess;
  }

  // Replaces `to` with the file that `make` writes (given a new path in this writer's copy
  // folder beside `to`), renamed into place once whole; nothing of a failed write is left.
  DWORD Replace(const std::string& to, const std::function<DWORD(const std::string&)>& make) {
    const std::string folder = FolderOf(to).empty() ? "." : FolderOf(to);
    std::lock_guard lock(mutex_);
    if (DWORD code = CheckReplaceableListed(folder, to)) return code;
    std::string temporary;
    if (DWORD code = MakeInCopyFolder(folder, make, &temporary)) return code;
    if (!::MoveFileExA(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      const DWORD code = LastError();
      RemoveFile(temporary);
      return code;
    }
    Added(folder, NameOf(to));
    written_.insert(to);
    return kErrorSuccess;
  }

  // Writes a file with `make` into this writer's copy folder inside `folder`, made again when
  // something removed it since.
  DWORD MakeInCopyFolder(const std::string& folder,
                         const std::function<DWORD(const std::string&)>& make,
                         std::string* temporary) {
    std::string copyFolder;
    if (DWORD code = CopyFolderIn(folder, &copyFolder)) return code;
    const DWORD code = MakeInto(copyFolder, make, temporary);
    if (code != kErrorPathNotFound) return code;
    copyFolders_.erase(copyFolder);
    if (DWORD again = CopyFolderIn(folder, &copyFolder)) return again;
    return MakeInto(copyFolder, make, temporary);
  }

  // Writes a file with `make` under a new name of `copyFolder`; nothing of a failed write is
  // left.
  DWORD MakeInto(const std::string& copyFolder,
                 const std::function<DWORD(const std::string&)>& make, std::string* temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      *temporary = copyFolder + "\\" + std::to_string(nextCopy_++) + ".tmp";
      const DWORD code = make(*temporary);
      if (code == kErrorSuccess) return code;
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        RemoveFile(*temporary);
        return code;
      }
    }
    return ERROR_FILE_EXISTS;
  }

  // The ordinary entry a lookup names.
  static std::string FirstMatch(const std::vector<Entry>& entries, const std::string& pattern) {
    return rules::FirstMatch(
        entries, pattern, [](const Entry& entry) -> const std::string& { return entry.name; },
        [](const Entry& entry) { return IsOrdinary(entry.attributes); });
  }

  std::mutex mutex_;
  std::set<std::string> written_;
  std::map<std::string, KeptFolder> kept_;  // by folded folder path
  std::set<std::string> copyFolders_;       // this writer's, removed when it ends
  unsigned long nextCopy_ = 0;
};

}  // namespace

std::unique_ptr<Files> MakeFiles() { return std::make_unique<Win32Files>(); }

}  // namespace platform::win32
