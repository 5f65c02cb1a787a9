// The library search restriction, with the oldest systems' fallback.
#include "trusted_libraries.h"

#include <windows.h>

namespace platform::win32 {

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32: only the system folder for every later load.
constexpr DWORD kSearchSystemFolderOnly = 0x00000800;

using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);

}  // namespace

void RestrictLibrarySearchToSystemFolder() {
  // Looked up by name: Windows 7 before its 2011 update lacks the call. kernel32 is mapped into
  // every process, so this lookup itself loads nothing.
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesProc>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault && setDefault(kSearchSystemFolderOnly)) return;
  // Without it, at least take the current folder out of the search.
  ::SetDllDirectoryA("");
}

}  // namespace platform::win32
