// Copies that a later installation can replace: the copy is left with normal attributes.
#pragma once

#include <string>

#include "platform/files.h"

namespace zenlo {

// Copies `from` over `to`. A target that an earlier installation left read-only is made
// writable first, and the copy, which takes the read-only attribute of the medium, gets normal
// attributes. Returns the copy's result code; the attribute calls report nothing, since a
// target that does not exist yet has no attribute to change.
platform::DWORD CopyWithNormalAttributes(platform::Files& files, const std::string& from,
                                         const std::string& to);

}  // namespace zenlo
