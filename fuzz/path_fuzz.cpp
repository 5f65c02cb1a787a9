// Fuzz target: a Windows path of drive C: never resolves to a host path outside C:'s folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "paths.h"

namespace {

namespace fs = std::filesystem;

// A machine with drive C: only (Z:, the host's root, is left out: any host path is inside it).
const platform::posix::Machine& TheMachine() {
  static const platform::posix::Machine machine = [] {
    const fs::path folder =
        fs::temp_directory_path() / ("zenlo-path-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(folder / "drives" / "c" / "WINDOWS" / "system32");
    fs::create_directories(folder / "drives" / "c" / "mysql" / "data");
    return platform::posix::Machine(folder);
  }();
  return machine;
}

bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path normal = path.lexically_normal();
  auto part = normal.begin();
  for (const fs::path& level : folder.lexically_normal()) {
    if (level.empty()) continue;
    if (part == normal.end() || *part != level) return false;
    ++part;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::posix::WindowsPath parsed;
  if (platform::posix::ParseWindowsPath(text, &parsed) != 0) return 0;
  if (parsed.drive != 'C' && parsed.drive != 'c') return 0;
  fs::path host;
  if (platform::posix::ToHostPath(TheMachine(), text, &host) != 0) return 0;
  if (!Inside(host, TheMachine().driveEntry('C'))) std::abort();
  return 0;
}
