// The buffer and count conventions of the folder and name queries, for every implementation.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace platform {

// Folder queries: copies the folder with its NUL and returns its length without the NUL; when
// the buffer is too small, returns the size needed with the NUL and leaves the buffer alone.
UINT FillFolderBuffer(std::string_view folder, char* buffer, UINT size);

enum class NameCount { WithTerminator, WithoutTerminator };

// Name queries: copies the name with its NUL and sets *count to its length, counted as the call
// counts it; when the buffer is too small, returns FALSE with *count = size needed (NUL included).
BOOL FillNameBuffer(std::string_view name, char* buffer, DWORD* count, NameCount counting);

}  // namespace platform
