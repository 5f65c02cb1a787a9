// Replacing writes and text files.
#include "rules/files.h"

#include "platform/files.h"

namespace platform::rules {

DWORD CheckReplaceable(DWORD attributes) {
  constexpr DWORD kRefused =
      kFileAttributeDirectory | kFileAttributeReadOnly | kFileAttributeHidden;
  // Any one of the three bits is enough (read-only alone is refused), and other attributes do not
  // block.
  return attributes & kRefused ? kErrorAccessDenied : kErrorSuccess;
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets CR LF too, and an empty list gives empty text.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace platform::rules
