// The process watch: a snapshot search on the 9x family, a first-module read on the NT family.
#include "ProcessWatch.h"

#include <string>
#include <utility>

namespace zenlo {

using namespace platform;

namespace {

constexpr DWORD kOpenAccess = kProcessQueryInformation | kProcessVmRead;  // 0x410

// Owns one snapshot or process handle and gives it back to the layer when the scope ends, also
// when a PSAPI call throws. A null handle from a failed open is closed too, as Win32 callers do:
// the call fails harmlessly and no path through the watch can skip a close.
class OwnedHandle {
 public:
  OwnedHandle(Processes& processes, HANDLE handle) : processes_(&processes), handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept
      : processes_(other.processes_), handle_(std::exchange(other.handle_, kInvalidHandleValue)) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle& operator=(OwnedHandle&&) = delete;
  ~OwnedHandle() {
    if (handle_ != kInvalidHandleValue) processes_->CloseHandle(handle_);
  }

  HANDLE get() const { return handle_; }

 private:
  Processes* processes_;
  HANDLE handle_;
};

// The family label of the version record; empty for an unknown family or a failed query.
std::string PlatformLabel(SysInfo& sysinfo) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!sysinfo.GetVersionExA(&version)) return {};
  switch (version.dwPlatformId) {
    case kVerPlatformWin32s:
      return "Win32";
    case kVerPlatformWin32Windows:
      return "Win9x";
    case kVerPlatformWin32Nt:
      return "WinNT";
    default:
      return {};
  }
}

bool FoundInSnapshot(Processes& processes, DWORD processId) {
  const HANDLE snapshot = processes.CreateToolhelp32Snapshot(kTh32csSnapProcess, 0);
  if (snapshot == kInvalidHandleValue) return false;
  const OwnedHandle owned(processes, snapshot);

  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = processes.Process32First(owned.get(), &entry); more;
       more = processes.Process32Next(owned.get(), &entry)) {
    if (entry.th32ProcessID == processId) return true;
  }
  return false;
}

// A process that has just been started can be opened before its modules can be read (the
// platform answers with an error for some milliseconds): it is running all the same. Only a
// process that cannot be opened, at either look, has ended.
bool OpensWithItsFirstModule(Processes& processes, DWORD processId) {
  HMODULE firstModule = 0;
  DWORD bytesNeeded = 0;
  {
    const OwnedHandle process(processes, processes.OpenProcess(kOpenAccess, kFalse, processId));
    if (process.get() == kNullHandle) return false;
    if (!processes.PsapiEnumProcessModules(process.get(), &firstModule, sizeof firstModule,
                                           &bytesNeeded)) {
      return true;
    }
  }
  const OwnedHandle process(processes, processes.OpenProcess(kOpenAccess, kFalse, processId));
  if (process.get() == kNullHandle) return false;
  MODULEINFO info{};
  processes.PsapiGetModuleInformation(process.get(), firstModule, &info, sizeof info);
  return true;
}

}  // namespace

bool IsProcessRunning(SysInfo& sysinfo, Processes& processes, DWORD processId) {
  const std::string label = PlatformLabel(sysinfo);
  if (label == "Win9x") return FoundInSnapshot(processes, processId);
  if (label == "WinNT") return OpensWithItsFirstModule(processes, processId);
  return false;
}

void WaitUntilProcessEnds(Platform& platform, DWORD processId) {
  while (IsProcessRunning(platform.sysinfo(), platform.processes(), processId)) {
    platform.ui().ProcessPendingEventsNoWait();
    if (!platform.processes().WaitForExit(processId, kWatchPauseMilliseconds)) {
      platform.ui().ProcessPendingEvents();
    }
  }
}

}  // namespace zenlo
