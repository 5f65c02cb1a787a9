// Windows paths of the emulated machine to host paths and back.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder_listings.h"
#include "machine.h"
#include "platform/types.h"
#include "rules/paths.h"

namespace platform::posix {

using rules::ParseWindowsPath;
using rules::WindowsPath;

// What resolving a path saw of its last entry, so that callers need not look again.
struct EntrySeen {
  bool looked = false;                   // false: the resolution did not look at the entry itself
  std::optional<struct stat> status;     // its status (a link not followed), or none: no entry
  std::optional<FolderIdentity> folder;  // its folder, when the folder's kept listing answered
};

// What a caller expects of a path's last entry, which decides where its resolution looks first.
enum class Expect {
  kExisting,  // an entry that exists: its exact spelling is looked at first
  kNewEntry,  // a name a write is about to create: the folder's kept listing is asked first
};

// Host path of the first `count` components of `path`: each one that exists is matched
// case-insensitively against its folder's entries (an exact spelling wins); the first that does
// not exist keeps its spelling, and so does everything after it. ERROR_INVALID_NAME when one of
// them is not a Windows name (a NUL, a wildcard, a quote ...): the host might read it as more
// than one name. ERROR_NOT_READY for a drive that is not mapped or whose folder is missing.
// When given, `seen` learns what the resolution saw of the last entry. `host` is untouched on
// failure. The string form is the cheaper one for calls made once per file.
DWORD ResolveHostPath(const Machine& machine, const WindowsPath& path, std::size_t count,
                      std::string* host, EntrySeen* seen = nullptr,
                      Expect expect = Expect::kExisting);
DWORD ResolveHostPath(const Machine& machine, const WindowsPath& path, std::size_t count,
                      std::filesystem::path* host, EntrySeen* seen = nullptr,
                      Expect expect = Expect::kExisting);

// Parse and resolve all components in one step.
DWORD ToHostPath(const Machine& machine, std::string_view windowsPath, std::string* host,
                 EntrySeen* seen = nullptr, Expect expect = Expect::kExisting);
DWORD ToHostPath(const Machine& machine, std::string_view windowsPath, std::filesystem::path* host,
                 EntrySeen* seen = nullptr, Expect expect = Expect::kExisting);

// The host path of `windowsPath` spelled as it stands, without a look at the disk, when each
// component is a Windows name below a drive's own entry: whenever an entry exists there, it is
// the one the resolution would find. Nothing for any other path, which only the resolution
// answers.
std::optional<std::string> SpelledHostPath(const Machine& machine, std::string_view windowsPath);

// The Windows path of a host path: under the drive whose folder holds it (longest match of
// real paths), else under Z: (the host's root). ERROR_INVALID_NAME, and `windows` untouched, when
// a host name on the way below the drive is not a Windows name: Windows has no path for it.
DWORD ToWindowsPath(const Machine& machine, const std::filesystem::path& host,
                    std::string* windows);

// Whether `host`, reached through drive `drive`, is a file or folder of the machine: every
// host path is on the host's root seen as Z: when Z: is not mapped; on a mapped drive, `host`
// with its links followed must lie in the folder of a mapped drive. A link out of them (to
// /etc/passwd, say) is not part of the machine, as a drive is its folder and no more.
bool OnMachine(const Machine& machine, char drive, const std::filesystem::path& host);

// The Windows form of a drive root, "C:\".
std::string DriveRoot(char letter);

}  // namespace platform::posix
