// The buffer and count conventions of the folder and name queries, for every implementation.
#include "rules/query_buffers.h"

#include <cstring>

namespace platform {

UINT FillFolderBuffer(std::string_view folder, char* buffer, UINT size) {
  const auto length = static_cast<UINT>(folder.size());
  if (!buffer || size < length + 1) return length + 1;
  std::memcpy(buffer, folder.data(), length);
  buffer[length] = '\0';
  return length;
}

BOOL FillNameBuffer(std::string_view name, char* buffer, DWORD* count, NameCount counting) {
  if (!count) return kFalse;
  const auto needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *count < needed) {
    *count = needed;
    return kFalse;
  }
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *count = counting == NameCount::WithTerminator ? needed : needed - 1;
  return kTrue;
}

}  // namespace platform
