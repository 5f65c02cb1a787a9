// The file rules that every implementation keeping drives of its own follows: what a replacing
// write may take, and how text files are written.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::rules {

// Whether a write that replaces an existing entry with these attributes may take it: a folder,
// a read-only or a hidden file is kErrorAccessDenied, as Windows opens none of them for
// writing.
DWORD CheckReplaceable(DWORD attributes);

// The bytes of a text file: every line ended by CR LF.
std::string CrLfText(const std::vector<std::string>& lines);

}  // namespace platform::rules
