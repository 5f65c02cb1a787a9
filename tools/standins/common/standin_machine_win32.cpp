// The stand-ins' machine on Windows: Windows itself. Only Win32 calls live here.
#include <windows.h>
// After <windows.h>, which it needs.
#include <tlhelp32.h>

#include "standin_machine.h"
#include "trusted_libraries.h"
#include "win32_platform.h"

namespace standin {

namespace {

std::string WindowsFolder() {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = ::GetWindowsDirectoryA(buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : "C:\\WINDOWS";
}

// The starter's process id, from the snapshot's record of this process; 0 when unknown.
DWORD StarterId() {
  const ::HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  ::PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = ::Process32First(snapshot, &entry); more;
       more = ::Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  }
  ::CloseHandle(snapshot);
  return parent;
}

// Taken at start-up, while the starter surely still runs under that id.
const DWORD starter = StarterId();

}  // namespace

std::unique_ptr<platform::Platform> OpenMachine(int /*argc*/, char** /*argv*/) {
  platform::win32::RestrictLibrarySearchToSystemFolder();
  return platform::win32::OpenPlatform({});
}

std::string AppendToLog(const std::string& line) {
  const std::string log = WindowsFolder() + "\\standins.log";
  const std::string text = line + "\n";
  // Appending access alone: every write goes to the end, whoever else writes.
  const ::HANDLE file =
      ::CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot open " + log;
  DWORD written = 0;
  const bool whole =
      ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size();
  ::CloseHandle(file);
  return whole ? "" : "cannot append to " + log;
}

void EndStarter() {
  if (starter == 0) return;
  if (::HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, starter)) {
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
  }
}

}  // namespace standin
