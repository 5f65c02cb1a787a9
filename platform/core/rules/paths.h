// How an absolute Windows path with a drive letter is read, for the implementations that keep
// drives of their own (the fake and the emulated machine).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::rules {

// "c:\a\..\B/" gives drive 'C', {"B"} and a trailing separator. Both separators count, doubled
// ones and "." are skipped, and ".." is resolved by the text alone, never above the root.
struct WindowsPath {
  char drive = 0;
  std::vector<std::string> components;
  bool trailingSeparator = false;
};

// kErrorPathNotFound for a path without a drive letter (relative or UNC).
DWORD ParseWindowsPath(std::string_view text, WindowsPath* path);

}  // namespace platform::rules
