// Windows paths of the emulated machine to host paths and back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"
#include "platform/types.h"
#include "rules/paths.h"

namespace platform::posix {

using rules::ParseWindowsPath;
using rules::WindowsPath;

// Host path of the first `count` components of `path`: each one that exists is matched
// case-insensitively against its folder's entries (an exact spelling wins); the first that does
// not exist keeps its spelling, and so does everything after it. ERROR_INVALID_NAME when one of
// them is not a Windows name (a NUL, a wildcard, a quote ...): the host might read it as more
// than one name. ERROR_NOT_READY for a drive that is not mapped or whose folder is missing.
DWORD ResolveHostPath(const Machine& machine, const WindowsPath& path, std::size_t count,
                      std::filesystem::path* host);

// Parse and resolve all components in one step.
DWORD ToHostPath(const Machine& machine, std::string_view windowsPath, std::filesystem::path* host);

// The Windows path of a host path: under the drive whose folder holds it (longest match of
// real paths), else under Z: (the host's root). ERROR_INVALID_NAME, and `windows` untouched, when
// a host name on the way below the drive is not a Windows name: Windows has no path for it.
DWORD ToWindowsPath(const Machine& machine, const std::filesystem::path& host,
                    std::string* windows);

// The Windows form of a drive root, "C:\".
std::string DriveRoot(char letter);

}  // namespace platform::posix
