// Process service: start from a command line, the process watch calls, and the running program.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;

inline constexpr DWORD kTh32csSnapProcess = 2;
inline constexpr DWORD kProcessQueryInformation = 0x400;
inline constexpr DWORD kProcessVmRead = 0x10;

// The process record in its published 296-byte ANSI layout (32-bit fields throughout).
struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  DWORD th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  char szExeFile[260];
};
static_assert(sizeof(PROCESSENTRY32) == 296);

// The module record in its published layout: 12 bytes on a 32-bit build, 24 on a 64-bit one.
struct MODULEINFO {
  std::uintptr_t lpBaseOfDll;
  DWORD SizeOfImage;
  std::uintptr_t EntryPoint;
};
static_assert(sizeof(MODULEINFO) == 3 * sizeof(void*));

// Snapshot and process handles returned here are owned by the caller and must be released with
// CloseHandle; the layer never closes them behind the caller's back.
class Processes {
 public:
  virtual ~Processes() = default;

  // Starts a Windows command line without waiting. The program is the quoted first token, or
  // else the shortest blank-delimited prefix that names an existing program; a bare name is
  // searched in the running program's folder, the system folder and the Windows folder, with
  // ".exe" added when it has no extension. Returns 0 and the new process id, or the error code.
  virtual DWORD StartProcess(const std::string& commandLine, int showCommand, DWORD* processId) = 0;

  // INVALID_HANDLE_VALUE when no snapshot can be taken.
  virtual HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) = 0;
  virtual BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) = 0;
  virtual BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) = 0;
  // 0 when the process does not exist (an ended process no longer exists).
  virtual HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId) = 0;
  // The PSAPI calls throw Error when their library or entry point cannot be bound.
  virtual BOOL PsapiEnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb,
                                       DWORD* cbNeeded) = 0;
  virtual BOOL PsapiGetModuleInformation(HANDLE process, HMODULE module, MODULEINFO* info,
                                         DWORD cb) = 0;
  virtual BOOL CloseHandle(HANDLE handle) = 0;
  // Waits until the process `processId` ends or `milliseconds` pass, and returns true; returns
  // false at once, without waiting, when there is no running process of that id to wait for. A
  // pause between two looks of a watch that ends as soon as there is something to see: it tells
  // nothing about the process itself, which is the watch's to decide.
  virtual bool WaitForExit(DWORD processId, DWORD milliseconds) = 0;

  // The running program's command line without its own name and the blanks after it.
  virtual std::string ArgumentText() = 0;
  // The Windows folder that holds the running program, without a trailing separator
  // (except at a drive root, where the platform reports "D:\"). Throws Error when the folder
  // cannot be had whole as an ANSI path: an emulated machine's host folder named with a
  // character Windows refuses in names; on Windows a folder with a character the ANSI code page
  // lacks, or one too long for the ANSI file calls.
  virtual std::string ProgramFolder() = 0;
};

}  // namespace platform
