// Folder, identity and version queries: the system's own answers, in the layer's records.
#include <windows.h>

#include <cstring>

#include "service_parts.h"

namespace platform::win32 {

namespace {

class Win32SysInfo final : public SysInfo {
 public:
  UINT GetWindowsDirectoryA(char* buffer, UINT size) override {
    return ::GetWindowsDirectoryA(buffer, size);
  }

  UINT GetSystemDirectoryA(char* buffer, UINT size) override {
    return ::GetSystemDirectoryA(buffer, size);
  }

  // The count goes through a local, so a null count reaches the system as a zero size rather than
  // a null pointer; afterwards the caller's count gets the size as it stands, whether or not the
  // call succeeded.
  BOOL GetUserNameA(char* buffer, DWORD* count) override {
    ::DWORD size = count ? *count : 0;
    const ::BOOL ok = ::GetUserNameA(buffer, &size);
    if (count) *count = size;
    // Any nonzero system result becomes kTrue.
    return ok ? kTrue : kFalse;
  }

  BOOL GetComputerNameA(char* buffer, DWORD* count) override {
    ::DWORD size = count ? *count : 0;
    const ::BOOL ok = ::GetComputerNameA(buffer, &size);
    if (count) *count = size;
    return ok ? kTrue : kFalse;
  }

  BOOL GetVersionExA(OSVERSIONINFOA* info) override {
    // The caller must set dwOSVersionInfoSize to exactly this record's size; any other size is
    // refused before the system is asked.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return kFalse;
    ::OSVERSIONINFOA system{};
    system.dwOSVersionInfoSize = sizeof system;
    if (!::GetVersionExA(&system)) return kFalse;
    info->dwMajorVersion = system.dwMajorVersion;
    info->dwMinorVersion = system.dwMinorVersion;
    info->dwBuildNumber = system.dwBuildNumber;
    info->dwPlatformId = system.dwPlatformId;
    // The size check guarantees the copy fills exactly the caller's buffer.
    static_assert(sizeof info->szCSDVersion == sizeof system.szCSDVersion);
    std::memcpy(info->szCSDVersion, system.szCSDVersion, sizeof info->szCSDVersion);
    return kTrue;
  }
};

}  // namespace

std::unique_ptr<SysInfo> MakeSysInfo() { return std::make_unique<Win32SysInfo>(); }

DWORD LastError() { return ::GetLastError(); }

}  // namespace platform::win32
