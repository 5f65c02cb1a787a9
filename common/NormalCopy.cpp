// Copies that a later installation can replace.
#include "NormalCopy.h"

namespace zenlo {

using namespace platform;

DWORD CopyWithNormalAttributes(Files& files, const std::string& from, const std::string& to) {
  files.SetFileAttributesA(to, kFileAttributeNormal);
  const DWORD code = files.CopyFileA(from, to);
  if (code == kErrorSuccess) files.SetFileAttributesA(to, kFileAttributeNormal);
  return code;
}

}  // namespace zenlo
