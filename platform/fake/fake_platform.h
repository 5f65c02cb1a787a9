// The scriptable in-memory platform for tests: every call recorded, any call made to fail, over
// a machine in memory (fake_machine.h) and a call record (fake_record.h).
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fake_machine.h"
#include "fake_record.h"
#include "fake_ui.h"
#include "platform/platform.h"

namespace platform::fake {

// A whole machine in memory. It behaves as the real layer does (result codes, case rules,
// wildcard listing, command-line resolution); the contract suite holds it to that.
//
// The record: one line per call, in call order, formatted as
//   RegCreateKeyA(HKLM, <path>)          RegOpenKeyA(HKLM, <path>)
//   RegQueryValueExA(<key>, <name>)      RegDeleteValueA(<key>, <name>)   RegCloseKey(<key>)
//   RegSetValueExA(<key>, <name>, REG_SZ, <text>) | (..., REG_DWORD, <decimal>)
//                                        | (..., <type number>, <hex bytes>)
//     where <key> is the path the handle was opened with, or 0 for the null handle
//   GetWindowsDirectoryA()  GetSystemDirectoryA()  GetUserNameA()  GetComputerNameA()
//   GetVersionExA()
//   CopyFileA(<from>, <to>)  CreateDirectoryA(<path>)  DeleteFileA(<path>)
//   SetFileAttributesA(<path>, 0x<hex>)  GetFileAttributesA(<path>)  LookupEntry(<path>)
//   ListOrdinaryFiles(<pattern>)  WriteTextFile(<path>)  ReadFileBytes(<path>)  ReadThrough(<path>)
//   GetLogicalDrives()  FlushWrittenFiles()
//   StartProcess(<command line>, <show>)  CreateToolhelp32Snapshot(<flags>, <pid>)
//   Process32First()  Process32Next()  OpenProcess(0x<access>, <pid>)  EnumProcessModules()
//   GetModuleInformation()  CloseHandle(snapshot) | CloseHandle(process) | CloseHandle(0)
//   WaitForExit(<pid>, <milliseconds>)
//   ArgumentText()  ProgramFolder()
//   MessageBoxA(<title>, 0x<flags>, <text>)  ProcessPendingEvents()
// A call that fails gets " -> <code>" appended (registry and file calls: the Windows code;
// BOOL/handle calls: 0).
class FakePlatform final : public Platform,
                           public Registry,
                           public SysInfo,
                           public Files,
                           public Processes {
 public:
  Registry& registry() override { return *this; }
  SysInfo& sysinfo() override { return *this; }
  Files& files() override { return *this; }
  Processes& processes() override { return *this; }
  ui::Backend& ui() override { return ui_; }
  FakeUi& fakeUi() { return ui_; }

  // ---- the record ----
  std::vector<std::string> calls;
  // The lines of `calls` whose call name is one of `names`, in order.
  std::vector<std::string> CallsNamed(std::initializer_list<std::string_view> names) const;

  // ---- failure injection ----
  // Calls named `call` fail with `code` (a handle call returns its failure value instead).
  // With `subject`, only calls whose first text argument equals it, ignoring case.
  // `times` < 0: every such call; otherwise that many, then the call works again.
  void FailCall(std::string call, DWORD code, std::string subject = {}, int times = -1);

  // ---- files (Windows paths, case-insensitive; drive C: always exists) ----
  void AddDrive(char letter);
  void PutFolder(const std::string& path);  // with every missing parent
  void PutFile(const std::string& path, std::string bytes,
               DWORD attributes = kFileAttributeArchive);  // with every missing parent
  bool Exists(const std::string& path) const;
  bool IsFolder(const std::string& path) const;
  std::optional<std::string> FileBytes(const std::string& path) const;
  std::optional<DWORD> Attributes(const std::string& path) const;

  // ---- registry (HKEY_LOCAL_MACHINE) ----
  void PutValue(const std::string& keyPath, const std::string& name, DWORD type,
                std::string bytes);  // creates the key
  std::optional<FakeValue> Value(const std::string& keyPath, const std::string& name) const;
  bool KeyExists(const std::string& keyPath) const;

  // ---- system information ----
  std::string windowsDirectory = "C:\\WINDOWS";
  std::string systemDirectory = "C:\\WINDOWS\\system32";
  std::string userName = "admin";
  std::string computerName = "SERVER01";
  DWORD platformId = kVerPlatformWin32Nt;
  bool versionQueryFails = false;

  // ---- processes ----
  std::string argumentText;
  std::string programFolder = "D:\\";
  struct Started {
    std::string commandLine;
    std::string program;  // the Windows path the command line resolved to
    std::string argumentText;
    int show = 0;
    DWORD pid = 0;
  };
  std::vector<Started> started;
  // Runs after each successful start, so a test can play the started program.
  std::function<void(const Started&)> onStart;
  // Processes that exist, by id, with the name the snapshot lists. A started process is added.
  std::map<DWORD, std::string> running;
  void EndProcess(DWORD pid) { running.erase(pid); }
  std::set<DWORD> unopenable;  // OpenProcess fails for these ids
  // Processes just started: they can be opened, but their modules cannot be read yet.
  std::set<DWORD> loadingModules;
  bool psapiMissing = false;  // the PSAPI calls throw Error(ERROR_PROC_NOT_FOUND)
  // Snapshots and process handles not yet closed.
  int OpenHandleCount() const { return machine_.OpenHandleCount(); }
  // Registry key handles not yet closed.
  int OpenKeyCount() const { return machine_.OpenKeyCount(); }

  // ---- Registry ----
  LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* result) override;
  LONG RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result) override;
  LONG RegQueryValueExA(HKEY key, const std::string& valueName, DWORD* type, std::uint8_t* data,
                        DWORD* cbData) override;
  LONG RegSetValueExA(HKEY key, const std::string& valueName, DWORD type, const std::uint8_t* data,
                      DWORD cbData) override;
  LONG RegDeleteValueA(HKEY key, const std::string& valueName) override;
  LONG RegCloseKey(HKEY key) override;
  // ---- SysInfo ----
  UINT GetWindowsDirectoryA(char* buffer, UINT size) override;
  UINT GetSystemDirectoryA(char* buffer, UINT size) override;
  BOOL GetUserNameA(char* buffer, DWORD* count) override;
  BOOL GetComputerNameA(char* buffer, DWORD* count) override;
  BOOL GetVersionExA(OSVERSIONINFOA* info) override;
  // ---- Files ----
  DWORD CopyFileA(const std::string& from, const std::string& to) override;
  DWORD CreateDirectoryA(const std::string& path) override;
  DWORD DeleteFileA(const std::string& path) override;
  DWORD SetFileAttributesA(const std::string& path, DWORD attributes) override;
  DWORD GetFileAttributesA(const std::string& path, DWORD* attributes) override;
  DWORD LookupEntry(const std::string& path, std::string* name) override;
  DWORD ListOrdinaryFiles(const std::string& pattern, std::vector<std::string>* names) override;
  DWORD WriteTextFile(const std::string& path, const std::vector<std::string>& lines) override;
  DWORD ReadFileBytes(const std::string& path, std::string* bytes) override;
  DWORD ReadThrough(const std::string& path) override;
  std::vector<std::string> GetLogicalDrives() override;
  DWORD FlushWrittenFiles() override;
  // ---- Processes ----
  DWORD StartProcess(const std::string& commandLine, int showCommand, DWORD* processId) override;
  HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) override;
  BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) override;
  BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) override;
  HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId) override;
  BOOL PsapiEnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb,
                               DWORD* cbNeeded) override;
  BOOL PsapiGetModuleInformation(HANDLE process, HMODULE module, MODULEINFO* info,
                                 DWORD cb) override;
  BOOL CloseHandle(HANDLE handle) override;
  bool WaitForExit(DWORD processId, DWORD milliseconds) override;
  std::string ArgumentText() override;
  std::string ProgramFolder() override;

 private:
  bool ModulesReadable(HANDLE process) const;  // running, and its modules loaded

  CallRecord record_{calls};
  FakeMachine machine_;
  FakeUi ui_{calls};
};

}  // namespace platform::fake
