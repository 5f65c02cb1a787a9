// Windows paths of the emulated machine to host paths and back.
#include "paths.h"

#include <sys/stat.h>

#include <system_error>

#include "folder_listings.h"
#include "host_io.h"
#include "platform/win_text.h"

namespace platform::posix {

namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` that `name` names: the exact spelling when it exists, else the first
// entry (in byte order) equal but for case; nothing when neither exists.
std::optional<std::string> MatchEntry(const fs::path& folder, const std::string& name) {
  if (Exists(folder / name)) return name;
  return FindIgnoringCase(folder, name);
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

}  // namespace

std::string DriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

DWORD ResolveHostPath(const Machine& machine, const WindowsPath& path, std::size_t count,
                      fs::path* host) {
  const std::optional<fs::path> drive = machine.DriveFolder(path.drive);
  std::error_code error;
  if (!drive || !fs::is_directory(*drive, error)) return kErrorNotReady;
  fs::path current = *drive;
  bool matching = true;  // below a missing component nothing can be listed
  for (std::size_t i = 0; i < count && i < path.components.size(); ++i) {
    const std::string& component = path.components[i];
    if (!IsWindowsName(component)) return kErrorInvalidName;
    std::optional<std::string> entry = matching ? MatchEntry(current, component) : std::nullopt;
    matching = entry.has_value();
    current /= entry ? *entry : component;
  }
  *host = std::move(current);
  return kErrorSuccess;
}

DWORD ToHostPath(const Machine& machine, std::string_view windowsPath, fs::path* host) {
  WindowsPath parsed;
  if (DWORD code = ParseWindowsPath(windowsPath, &parsed)) return code;
  return ResolveHostPath(machine, parsed, parsed.components.size(), host);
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
