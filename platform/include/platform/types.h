// Win32-shaped scalar types, handles and constants shared by every platform service.
#pragma once

#include <cstdint>

namespace platform {

using BOOL = std::int32_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using HKEY = std::uintptr_t;  // opaque: a 64-bit Windows build keeps pointers here
using HANDLE = std::uintptr_t;
using HMODULE = std::uintptr_t;

inline constexpr BOOL kTrue = 1;
inline constexpr BOOL kFalse = 0;
// The value OpenProcess returns for a process that does not exist, and the registry handle that
// gives ERROR_INVALID_HANDLE.
inline constexpr HANDLE kNullHandle = 0;
// All bits set (0xFFFFFFFF on a 32-bit build, 0xFFFFFFFFFFFFFFFF on a 64-bit one);
// CreateToolhelp32Snapshot fails with this, not with kNullHandle.
inline constexpr HANDLE kInvalidHandleValue = ~HANDLE{0};

// Windows result codes that the layer reports.
inline constexpr DWORD kErrorSuccess = 0;
inline constexpr DWORD kErrorFileNotFound = 2;
inline constexpr DWORD kErrorPathNotFound = 3;
inline constexpr DWORD kErrorAccessDenied = 5;
inline constexpr DWORD kErrorInvalidHandle = 6;
inline constexpr DWORD kErrorNotReady = 21;
inline constexpr DWORD kErrorWriteFault = 29;
inline constexpr DWORD kErrorReadFault = 30;
inline constexpr DWORD kErrorSharingViolation = 32;
// IsDiskFull accepts this code and kErrorDiskFull alike.
inline constexpr DWORD kErrorHandleDiskFull = 39;
inline constexpr DWORD kErrorInvalidParameter = 87;
inline constexpr DWORD kErrorDiskFull = 112;
// GetComputerNameA reports a short buffer with this code, GetUserNameA with
// kErrorInsufficientBuffer.
inline constexpr DWORD kErrorBufferOverflow = 111;
inline constexpr DWORD kErrorInsufficientBuffer = 122;
inline constexpr DWORD kErrorInvalidName = 123;
inline constexpr DWORD kErrorModNotFound = 126;
inline constexpr DWORD kErrorProcNotFound = 127;
inline constexpr DWORD kErrorBadPathname = 161;
inline constexpr DWORD kErrorAlreadyExists = 183;
inline constexpr DWORD kErrorBadExeFormat = 193;
inline constexpr DWORD kErrorFilenameExcedRange = 206;
// RegQueryValueExA gives this for a buffer smaller than the value, with the needed size in
// *cbData.
inline constexpr DWORD kErrorMoreData = 234;
inline constexpr DWORD kErrorNoMoreFiles = 18;
inline constexpr DWORD kErrorRegistryCorrupt = 1015;
inline constexpr DWORD kErrorRegistryIoFailed = 1016;
inline constexpr DWORD kErrorKeyDeleted = 1018;

}  // namespace platform
