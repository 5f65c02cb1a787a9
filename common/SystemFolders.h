// Folder, identity and separator helpers over the platform's queries; nothing here fails.
#pragma once

#include <string>
#include <string_view>

#include "platform/sysinfo.h"

namespace zenlo {

// The text with "\" appended unless, trimmed of blanks, it already ends in "\" or "/".
// The untrimmed text is what gets the separator.
std::string AppendSeparator(std::string_view text);
// As AppendSeparator, but only "\" counts as a separator.
std::string AppendBackslash(std::string_view text);

// The Windows folder and the system folder, each ending in a separator ("\" when the query fails).
std::string QueryWindowsFolder(platform::SysInfo& sysinfo);
std::string QuerySystemFolder(platform::SysInfo& sysinfo);
// The system folder as the platform reports it, without a trailing separator.
std::string QuerySystemFolderBare(platform::SysInfo& sysinfo);

// The names exactly as the platform gives them; empty text when the query fails.
std::string QueryUserName(platform::SysInfo& sysinfo);
std::string QueryComputerName(platform::SysInfo& sysinfo);

}  // namespace zenlo
