// Registry service: the six ANSI registry calls, with Windows argument roles and result codes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

inline constexpr HKEY kHkeyLocalMachine = 0x80000002u;

inline constexpr DWORD kRegNone = 0;
inline constexpr DWORD kRegSz = 1;
inline constexpr DWORD kRegExpandSz = 2;
inline constexpr DWORD kRegBinary = 3;
inline constexpr DWORD kRegDword = 4;
inline constexpr DWORD kRegMultiSz = 7;

// Every call returns a Windows result code (0 on success) and never throws for a registry
// condition. Only HKEY_LOCAL_MACHINE is served as a root. Handles returned by RegCreateKeyA and
// RegOpenKeyA stay valid until RegCloseKey; the null handle 0 gives ERROR_INVALID_HANDLE.
// Key and value names are case-insensitive and case-preserving. Values keep their type and
// exactly the bytes given to RegSetValueExA.
class Registry {
 public:
  virtual ~Registry() = default;

  // Opens subKey, creating it and any missing levels above it.
  virtual LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* result) = 0;
  // Opens an existing key; a missing key gives ERROR_FILE_NOT_FOUND and *result = 0.
  virtual LONG RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result) = 0;
  // With data == nullptr reports type and size only. A buffer smaller than the value gives
  // ERROR_MORE_DATA with *cbData set to the size needed. *type is left alone on failure.
  virtual LONG RegQueryValueExA(HKEY key, const std::string& valueName, DWORD* type,
                                std::uint8_t* data, DWORD* cbData) = 0;
  virtual LONG RegSetValueExA(HKEY key, const std::string& valueName, DWORD type,
                              const std::uint8_t* data, DWORD cbData) = 0;
  virtual LONG RegDeleteValueA(HKEY key, const std::string& valueName) = 0;
  virtual LONG RegCloseKey(HKEY key) = 0;
};

}  // namespace platform
