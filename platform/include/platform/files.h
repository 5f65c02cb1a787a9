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
  // The copy is not flushed to the disk by itself: see FlushWrittenFiles.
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
  // Opens a file for reading and reads it to its end, keeping nothing: 0 when all of it can be
  // read, else the code that stopped it (missing, refused, a read error). After a failed copy it
  // tells whether the source was at fault.
  virtual DWORD ReadThrough(const std::string& path) = 0;

  // The machine's drives, as "C:\", "D:\", in letter order.
  virtual std::vector<std::string> GetLogicalDrives() = 0;

  // Makes everything this service has copied, written, created or deleted so far durable on the
  // disk, in one pass, so that a power loss after it returns loses none of it. A crash of the
  // program never leaves a torn file anyway (whole or absent); flushing each file on its own
  // would make the disk's latency the cost of every file, so a program that promises its
  // files are in place calls this once before it says so. Returns 0 or the first failure code
  // (ERROR_WRITE_FAULT when the disk refused); what failed stays pending for a later call.
  virtual DWORD FlushWrittenFiles() = 0;
};

}  // namespace platform
