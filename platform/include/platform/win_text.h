// Windows text rules shared by every implementation: ASCII case folding, wildcards, and argument
// quoting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Windows compares names by folding ASCII letters only; other bytes compare as they are.
std::string AsciiFold(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Orders names as a case-insensitive listing does; names equal but for case keep byte order.
bool LessIgnoreCase(std::string_view a, std::string_view b);
// A hash under which names equal but for case are equal, for hashed lookups by EqualsIgnoreCase.
std::size_t HashIgnoreCase(std::string_view text);

// A name Windows can give a file or folder: not empty, no control character and none of
// \ / : * ? " < > |. Host file systems allow more, so the emulated machine checks host names.
bool IsWindowsName(std::string_view name);

// A name that Windows does not keep as a file of its own: a device's (CON, PRN, AUX, NUL, COM0
// to COM9, LPT0 to LPT9, in any case, also with blanks or an extension after it, "nul.frm"), or
// one ending in a dot or a blank, which Windows strips. A medium made on another system may hold
// such files; Windows opens the device or another file in their place.
bool IsDeviceOrStrippedName(std::string_view name);

bool HasWildcards(std::string_view pattern);
// Windows wildcard match of one file name: `*` any run, `?` one character, letters
// case-insensitive; "name.*" also matches "name" and "name." matches a name without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
