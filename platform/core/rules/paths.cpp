// Reading a Windows path with a drive letter.
#include "rules/paths.h"

namespace platform::rules {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// OR with 0x20 folds ASCII capitals to lower case, so 'C' and 'c' both pass.
bool IsDriveLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

}  // namespace

DWORD ParseWindowsPath(std::string_view text, WindowsPath* path) {
  // A letter and a colon are required: "C" or "\\server\share" gives kErrorPathNotFound.
  if (text.size() < 2 || text[1] != ':' || !IsDriveLetter(text[0])) return kErrorPathNotFound;
  WindowsPath parsed;
  // Clearing 0x20 gives the capital, so 'c' becomes 'C'.
  parsed.drive = static_cast<char>(text[0] & ~0x20);
  std::size_t pos = 2;
  while (pos < text.size()) {
    while (pos < text.size() && IsSeparator(text[pos])) ++pos;
    std::size_t end = pos;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view component = text.substr(pos, end - pos);
    if (component == "..") {
      // ".." never climbs above the drive root: "C:\..\x" gives the one component x.
      if (!parsed.components.empty()) parsed.components.pop_back();
    } else if (!component.empty() && component != ".") {
      parsed.components.emplace_back(component);
    }
    pos = end;
  }
  // Set only when something follows "C:", so "C:\" counts and "C:" does not.
  parsed.trailingSeparator = text.size() > 2 && IsSeparator(text.back());
  *path = std::move(parsed);
  return kErrorSuccess;
}

}  // namespace platform::rules
