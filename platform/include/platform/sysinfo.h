// Folder, identity and version queries with the buffer and count conventions of Windows.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

inline constexpr DWORD kVerPlatformWin32s = 0;
inline constexpr DWORD kVerPlatformWin32Windows = 1;
inline constexpr DWORD kVerPlatformWin32Nt = 2;

// The ANSI version record in its published 148-byte layout.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

class SysInfo {
 public:
  virtual ~SysInfo() = default;

  // Write the folder with a NUL and return its length without the NUL; when the buffer is too
  // small, return the size needed including the NUL and leave nothing useful; 0 on failure.
  virtual UINT GetWindowsDirectoryA(char* buffer, UINT size) = 0;
  virtual UINT GetSystemDirectoryA(char* buffer, UINT size) = 0;
  // Non-zero on success with *count = characters written including the NUL; too small a buffer
  // gives 0 with *count = size needed (error ERROR_INSUFFICIENT_BUFFER).
  virtual BOOL GetUserNameA(char* buffer, DWORD* count) = 0;
  // Non-zero on success with *count = characters without the NUL; too small a buffer gives 0
  // with *count = size needed (error ERROR_BUFFER_OVERFLOW).
  virtual BOOL GetComputerNameA(char* buffer, DWORD* count) = 0;
  // Needs info->dwOSVersionInfoSize == 148; fills the record and returns non-zero.
  virtual BOOL GetVersionExA(OSVERSIONINFOA* info) = 0;
};

}  // namespace platform
