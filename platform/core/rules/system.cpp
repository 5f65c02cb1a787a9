// The version record and the module of a process, as reported by the non-Windows platforms.
#include "rules/system.h"

#include <cstring>

namespace platform::rules {

BOOL FillVersionRecord(DWORD platformId, OSVERSIONINFOA* info) {
  // The record's size field must be set by the caller before the call, or nothing is written.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return kFalse;
  // The record is zeroed before filling, so every field not set below reads as zero or as empty
  // text.
  std::memset(info, 0, sizeof *info);
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  const bool nt = platformId == kVerPlatformWin32Nt;
  info->dwMajorVersion = nt ? 5 : 4;
  info->dwMinorVersion = nt ? 1 : 10;
  info->dwBuildNumber = nt ? 2600 : 2222;
  info->dwPlatformId = platformId;
  return kTrue;
}

BOOL FillModuleList(HMODULE* modules, DWORD cb, DWORD* cbNeeded) {
  // When modules is null or cb is smaller than one handle, nothing is written. *cbNeeded still
  // reports the size and the call still succeeds, so callers can ask for the size first.
  if (modules && cb >= sizeof(HMODULE)) modules[0] = kModuleBase;
  if (cbNeeded) *cbNeeded = sizeof(HMODULE);
  return kTrue;
}

BOOL FillModuleInformation(HMODULE module, MODULEINFO* info, DWORD cb) {
  // The record gives the base, an image size of 0x100000 bytes (1 MiB) and an entry point 0x1000
  // above the base.
  if (module != kModuleBase || !info || cb < sizeof(MODULEINFO)) return kFalse;
  *info = MODULEINFO{kModuleBase, 0x00100000, kModuleBase + 0x1000};
  return kTrue;
}

}  // namespace platform::rules
