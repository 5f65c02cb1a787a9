// The process calls: CreateProcessA with the show state, the tool-help snapshot, and PSAPI bound
// from the system folder by its full path.
#include <windows.h>
// After <windows.h>, which these need.
#include <tlhelp32.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/command_line.h"
#include "platform/error.h"
#include "service_parts.h"

// The system's macros name HANDLE, which inside namespace platform is the layer's own type.
static const ::HANDLE kSystemInvalidHandle = INVALID_HANDLE_VALUE;

namespace platform::win32 {

namespace {

static_assert(sizeof(::PROCESSENTRY32) == sizeof(platform::PROCESSENTRY32));

std::string SystemFolder() {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryA(buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

std::string WindowsFolder() {
  char buffer[MAX_PATH + 1] = {};
  const UINT length = ::GetWindowsDirectoryA(buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

bool IsProgramFile(const std::string& path) {
  const ::DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// psapi.dll from the system folder, named by its full path so that no other folder is searched,
// bound on first use and kept for the life of the process.
class Psapi {
 public:
  using EnumModules = ::BOOL(WINAPI*)(::HANDLE, ::HMODULE*, ::DWORD, ::DWORD*);
  using ModuleInformation = ::BOOL(WINAPI*)(::HANDLE, ::HMODULE, void*, ::DWORD);

  static const Psapi& Get() {
    static const Psapi bound;
    return bound;
  }

  EnumModules enumModules() const { return Require(enumModules_, "EnumProcessModules"); }
  ModuleInformation moduleInformation() const {
    return Require(moduleInformation_, "GetModuleInformation");
  }

 private:
  Psapi() : path_(SystemFolder() + "\\psapi.dll") {
    library_ = ::LoadLibraryExA(path_.c_str(), nullptr, 0);
    loadError_ = library_ ? 0 : ::GetLastError();
    if (!library_) return;
    enumModules_ = reinterpret_cast<EnumModules>(
        reinterpret_cast<void*>(::GetProcAddress(library_, "EnumProcessModules")));
    moduleInformation_ = reinterpret_cast<ModuleInformation>(
        reinterpret_cast<void*>(::GetProcAddress(library_, "GetModuleInformation")));
  }

  template <typename Proc>
  Proc Require(Proc proc, const char* name) const {
    if (!library_) throw Error("Load the process status library", path_, loadError_);
    if (!proc)
      throw Error(std::string("Find ") + name + " in the process status library", path_,
                  kErrorProcNotFound);
    return proc;
  }

  std::string path_;
  ::HMODULE library_ = nullptr;
  DWORD loadError_ = 0;
  EnumModules enumModules_ = nullptr;
  ModuleInformation moduleInformation_ = nullptr;
};

// The running program's path, read whole: the ANSI call would cut a long one short without a
// word of it, and the wide call's buffer grows until the path fits.
std::wstring OwnPathWide() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const ::DWORD size = static_cast<::DWORD>(buffer.size());
    const ::DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return {};
    if (length < size) return buffer.substr(0, length);
    if (size >= 1u << 16) return {};  // longer than any path the system has
    buffer.resize(size * 2);
  }
}

// The ANSI spelling of `wide`; false when a character has none in the ANSI code page (the
// system would put '?' in its place, a path that names nothing).
bool ToAnsi(const std::wstring& wide, std::string* ansi) {
  ansi->clear();
  if (wide.empty()) return true;
  // A code page of UTF-8 spells everything, and refuses the flags of the others.
  const bool utf8 = ::GetACP() == CP_UTF8;
  const ::DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  ::BOOL usedDefault = FALSE;
  ::BOOL* checked = utf8 ? nullptr : &usedDefault;
  const int count = static_cast<int>(wide.size());
  const int size =
      ::WideCharToMultiByte(CP_ACP, flags, wide.data(), count, nullptr, 0, nullptr, checked);
  if (size <= 0) return false;
  ansi->assign(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, flags, wide.data(), count, ansi->data(), size, nullptr, checked);
  return !usedDefault;
}

// The folder of the running program as the ANSI calls of the layer can use it: without a
// trailing separator but at a drive root ("D:\"). Fails when the path cannot be read, has no
// exact ANSI spelling, or is too long for a folder of those calls (which leave room for an 8.3
// name below it), rather than hand on a folder that names another; `folder` then holds what
// there is of it.
DWORD OwnFolder(std::string* folder) {
  const std::wstring wide = OwnPathWide();
  if (wide.empty()) return LastError();
  std::string path;
  const bool exact = ToAnsi(wide, &path);
  const std::size_t last = path.find_last_of("\\/");
  *folder = last == std::string::npos ? path : path.substr(0, last == 2 ? 3 : last);
  if (!exact) return kErrorInvalidName;
  if (last == std::string::npos) return kErrorBadPathname;
  return folder->size() < MAX_PATH - 12 ? kErrorSuccess : kErrorFilenameExcedRange;
}

::HANDLE ToSystemHandle(platform::HANDLE handle) { return reinterpret_cast<::HANDLE>(handle); }

class Win32Processes final : public Processes {
 public:
  DWORD StartProcess(const std::string& commandLine, int showCommand, DWORD* processId) override {
    if (!processId) return kErrorInvalidParameter;
    // Resolved here by the layer's own search, never the system's (which would also try the
    // current folder and PATH), and started by its full path.
    const ProgramSearch search{ProgramFolder(), SystemFolder(), WindowsFolder()};
    const std::optional<ProgramCandidate> resolved =
        ResolveCommandLine(commandLine, search, IsProgramFile);
    if (!resolved) return kErrorFileNotFound;
    std::string line = "\"" + resolved->program + "\"";
    if (!resolved->argumentText.empty()) line += " " + resolved->argumentText;

    ::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    ::PROCESS_INFORMATION started{};
    if (!::CreateProcessA(resolved->program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, nullptr, &startup, &started)) {
      return LastError();
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    *processId = started.dwProcessId;
    return kErrorSuccess;
  }

  platform::HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) override {
    const ::HANDLE snapshot = ::CreateToolhelp32Snapshot(flags, processId);
    if (snapshot == kSystemInvalidHandle || snapshot == nullptr) return kInvalidHandleValue;
    return Remember(snapshot);
  }

  BOOL Process32First(platform::HANDLE snapshot, platform::PROCESSENTRY32* entry) override {
    return Walk(snapshot, entry, ::Process32First);
  }

  BOOL Process32Next(platform::HANDLE snapshot, platform::PROCESSENTRY32* entry) override {
    return Walk(snapshot, entry, ::Process32Next);
  }

  platform::HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId) override {
    const ::HANDLE process = ::OpenProcess(access, inheritHandle, processId);
    if (!process) return kNullHandle;
    // An ended process lives on as an object while anyone holds a handle to it; the layer
    // reports it as gone, as the watch expects.
    ::DWORD exitCode = 0;
    if (::GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE) {
      ::CloseHandle(process);
      return kNullHandle;
    }
    return Remember(process);
  }

  bool WaitForExit(DWORD processId, DWORD milliseconds) override {
    const ::HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) return false;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    if (running) ::WaitForSingleObject(process, milliseconds);
    ::CloseHandle(process);
    return running;
  }

  BOOL PsapiEnumProcessModules(platform::HANDLE process, platform::HMODULE* modules, DWORD cb,
                               DWORD* cbNeeded) override {
    const auto enumModules = Psapi::Get().enumModules();
    if (!Known(process)) return kFalse;
    static_assert(sizeof(platform::HMODULE) == sizeof(::HMODULE));
    ::DWORD needed = 0;
    const ::BOOL ok =
        enumModules(ToSystemHandle(process), reinterpret_cast<::HMODULE*>(modules), cb, &needed);
    if (cbNeeded) *cbNeeded = needed;
    return ok ? kTrue : kFalse;
  }

  BOOL PsapiGetModuleInformation(platform::HANDLE process, platform::HMODULE module,
                                 MODULEINFO* info, DWORD cb) override {
    const auto moduleInformation = Psapi::Get().moduleInformation();
    if (!Known(process)) return kFalse;
    return moduleInformation(ToSystemHandle(process), reinterpret_cast<::HMODULE>(module), info, cb)
               ? kTrue
               : kFalse;
  }

  BOOL CloseHandle(platform::HANDLE handle) override {
    {
      std::lock_guard lock(mutex_);
      if (!open_.erase(handle)) return kFalse;
    }
    return ::CloseHandle(ToSystemHandle(handle)) ? kTrue : kFalse;
  }

  std::string ArgumentText() override { return ArgumentTextOf(::GetCommandLineA()); }

  std::string ProgramFolder() override {
    std::string folder;
    if (DWORD code = OwnFolder(&folder)) {
      throw Error("Find the program's own folder", folder, code);
    }
    return folder;
  }

 private:
  // Only handles handed out here are served or closed, so a closed handle that the system has
  // given to something else since is refused rather than acted on.
  platform::HANDLE Remember(::HANDLE handle) {
    const auto value = reinterpret_cast<platform::HANDLE>(handle);
    std::lock_guard lock(mutex_);
    open_.insert(value);
    return value;
  }

  bool Known(platform::HANDLE handle) {
    std::lock_guard lock(mutex_);
    return open_.count(handle) != 0;
  }

  template <typename Step>
  BOOL Walk(platform::HANDLE snapshot, platform::PROCESSENTRY32* entry, Step step) {
    if (!entry || entry->dwSize < sizeof(platform::PROCESSENTRY32) || !Known(snapshot)) {
      return kFalse;
    }
    ::PROCESSENTRY32 record{};
    record.dwSize = sizeof record;
    if (!step(ToSystemHandle(snapshot), &record)) return kFalse;
    entry->dwSize = sizeof(platform::PROCESSENTRY32);
    entry->cntUsage = record.cntUsage;
    entry->th32ProcessID = record.th32ProcessID;
    entry->th32DefaultHeapID = static_cast<DWORD>(record.th32DefaultHeapID);
    entry->th32ModuleID = record.th32ModuleID;
    entry->cntThreads = record.cntThreads;
    entry->th32ParentProcessID = record.th32ParentProcessID;
    entry->pcPriClassBase = record.pcPriClassBase;
    entry->dwFlags = record.dwFlags;
    std::memcpy(entry->szExeFile, record.szExeFile, sizeof entry->szExeFile);
    return kTrue;
  }

  std::mutex mutex_;
  std::set<platform::HANDLE> open_;
};

}  // namespace

std::unique_ptr<Processes> MakeProcesses() { return std::make_unique<Win32Processes>(); }

int StartupShowCommand() {
  ::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : kSwShowNormal;
}

}  // namespace platform::win32
