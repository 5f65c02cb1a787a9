// File service: Windows paths in, Windows result codes out (0 on success, never an exception).
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

inline constexpr DWORD kFileAttributeReadOnly = 0x01;
inline constexpr DWORD kFileAttributeHidden = 0x02;
inline constexpr DWORD kFileAttributeSystem = 0x04;
inline constexpr DWORD kFileAttributeDirectory = 0x10;
inline constexpr DWORD kFileAttributeArchive = 0x20;
inline constexpr DWORD kFileAttributeNormal = 0x80;

// Paths are Windows paths ("C:\WINDOWS\my.ini"); `\` and `/` both separate, and every component
// matches case-insensitively. Text crosses as bytes of the ANSI code page.
class Files {
 public:
  virtual ~Files() = default;

  // Copies a file, replacing an existing destination. A read-only or hidden destination gives
  // ERROR_ACCESS_DENIED and stays as it was; a half-copied file never replaces the destination.
  virtual DWORD CopyFileA(const std::string& from, const std::string& to) = 0;
  // ERROR_ALREADY_EXISTS when anything of that name exists, ERROR_PATH_NOT_FOUND without parent.
  virtual DWORD CreateDirectoryA(const std::string& path) = 0;
  virtual DWORD DeleteFileA(const std::string& path) = 0;
  virtual DWORD SetFileAttributesA(const std::string& path, DWORD attributes) = 0;
  virtual DWORD GetFileAttributesA(const std::string& path, DWORD* attributes) = 0;

  // Looks up one path with the folder attribute: *name is the entry's own name when a folder or
  // an ordinary file of that name exists, else empty. Fails only when the drive cannot be read.
  virtual DWORD LookupEntry(const std::string& path, std::string* name) = 0;
  // Names of the ordinary files (no folders, hidden or system files) matching the pattern's
  // last component by Windows wildcard rules, in the order the folder lists them.
  // A missing folder gives ERROR_PATH_NOT_FOUND; no match gives 0 and an empty list.
  virtual DWORD ListOrdinaryFiles(const std::string& pattern, std::vector<std::string>* names) = 0;
  // Creates or truncates a text file and writes each line followed by CR LF. The file appears
  // whole or not at all: it is written beside the destination and renamed over it.
  virtual DWORD WriteTextFile(const std::string& path, const std::vector<std::string>& lines) = 0;
  // Reads a whole file's bytes (for the stand-in programs and the tests).
  virtual DWORD ReadFileBytes(const std::string& path, std::string* bytes) = 0;

  // The machine's drives, as "C:\", "D:\", in letter order.
  virtual std::vector<std::string> GetLogicalDrives() = 0;
};

}  // namespace platform
