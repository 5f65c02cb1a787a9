// The scriptable platform's calls: each one recorded, a failure injected where a test asked for
// one, and the rest answered by the machine in memory.
#include "fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/command_line.h"
#include "platform/error.h"
#include "rules/files.h"
#include "rules/query_buffers.h"
#include "rules/system.h"

namespace platform::fake {

namespace {

using Call = CallRecord::Call;

// Formats as lowercase hex with a 0x prefix, e.g. 255 gives "0xff"; the largest 32-bit value,
// "0xffffffff", needs 11 chars with its terminator, so 16 is enough.
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

// Two lowercase digits per byte, high nibble first, with no separators: bytes 0x01 0xAB give
// "01ab", and empty input gives an empty string.
std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 0x0F];
  }
  return text;
}

// The data part of a RegSetValueExA line: text for strings, a number for DWORDs, hex otherwise.
std::string DescribeData(DWORD type, const std::string& bytes) {
  // The bytes go into the line exactly as passed, so a terminating zero byte the caller counted in
  // cbData is part of the text too.
  if (type == kRegSz) return "REG_SZ, " + bytes;
  // Only a value of exactly 4 bytes is read as a number, little-endian: bytes 01 00 00 00 build 1
  // in the loop from i=3 down to 0, giving "REG_DWORD, 1"; any other length falls through to hex.
  if (type == kRegDword && bytes.size() == 4) {
    DWORD value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return "REG_DWORD, " + std::to_string(value);
  }
  // The type number in decimal, then the bytes in hex: type 3 with the single byte 0xff gives "3,
  // ff".
  return std::to_string(type) + ", " + HexBytes(bytes);
}

// Takes the text after the last backslash or forward slash, or the whole path when there is
// neither: "C:\\tools\\a.exe" gives "a.exe", and a trailing slash gives an empty name.
std::string FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Entry points of the process-status library are bound at their first use; a system without
// the library fails that binding.
void BindPsapi(bool missing, const char* entryPoint) {
  // The PSAPI callers mark their record line before calling this, because the throw skips the
  // Code/Bool marking that would otherwise follow.
  if (missing) throw Error(std::string("Bind ") + entryPoint, "PSAPI", kErrorProcNotFound);
}

}  // namespace

// The name is the text before the first '(', matched exactly and with case; lines without '(' are
// compared whole. FakeUi writes into the same `calls`, so its MessageBoxA and event lines can be
// selected here too.
std::vector<std::string> FakePlatform::CallsNamed(
    std::initializer_list<std::string_view> names) const {
  std::vector<std::string> lines;
  for (const std::string& line : calls) {
    const std::string_view name = std::string_view(line).substr(0, line.find('('));
    if (std::find(names.begin(), names.end(), name) != names.end()) lines.push_back(line);
  }
  return lines;
}

// The rule is consulted when each later call is constructed; calls already made are not changed.
void FakePlatform::FailCall(std::string call, DWORD code, std::string subject, int times) {
  record_.FailCall(std::move(call), code, std::move(subject), times);
}

// ---- test set-up and inspection ----

void FakePlatform::AddDrive(char letter) { machine_.PutFolder(std::string(1, letter) + ":\\"); }
void FakePlatform::PutFolder(const std::string& path) { machine_.PutFolder(path); }
void FakePlatform::PutFile(const std::string& path, std::string bytes, DWORD attributes) {
  machine_.PutFile(path, std::move(bytes), attributes);
}
bool FakePlatform::Exists(const std::string& path) const { return machine_.Exists(path); }
bool FakePlatform::IsFolder(const std::string& path) const { return machine_.IsFolder(path); }
std::optional<std::string> FakePlatform::FileBytes(const std::string& path) const {
  return machine_.FileBytes(path);
}
std::optional<DWORD> FakePlatform::Attributes(const std::string& path) const {
  return machine_.Attributes(path);
}

void FakePlatform::PutValue(const std::string& keyPath, const std::string& name, DWORD type,
                            std::string bytes) {
  machine_.PutValue(keyPath, name, {type, std::move(bytes)});
}
std::optional<FakeValue> FakePlatform::Value(const std::string& keyPath,
                                             const std::string& name) const {
  return machine_.Value(keyPath, name);
}
bool FakePlatform::KeyExists(const std::string& keyPath) const {
  return machine_.KeyExists(keyPath);
}

// ---- Registry ----

LONG FakePlatform::RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* result) {
  // The line is recorded and a matching rule consumed before any check, so even a call rejected
  // for a null `result` appears in the record and uses up one of the rule's `times`.
  Call call(record_, "RegCreateKeyA", {machine_.KeyText(root), subKey}, subKey);
  // Checked before the injected failure, so a null out-pointer yields invalid-parameter even when
  // a rule matches.
  if (!result) return call.Code(kErrorInvalidParameter);
  *result = 0;
  if (call.injected) return call.Code(*call.injected);
  // The third argument asks OpenKey to create missing keys; RegOpenKeyA passes false.
  return call.Code(machine_.OpenKey(root, subKey, true, result));
}

LONG FakePlatform::RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result) {
  Call call(record_, "RegOpenKeyA", {machine_.KeyText(root), subKey}, subKey);
  if (!result) return call.Code(kErrorInvalidParameter);
  *result = 0;
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.OpenKey(root, subKey, false, result));
}

LONG FakePlatform::RegQueryValueExA(HKEY key, const std::string& valueName, DWORD* type,
                                    std::uint8_t* data, DWORD* cbData) {
  // The value name is the subject, so FailCall with a subject picks out one value name, not one
  // key.
  Call call(record_, "RegQueryValueExA", {machine_.KeyText(key), valueName}, valueName);
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.QueryValue(key, valueName, type, data, cbData));
}

LONG FakePlatform::RegSetValueExA(HKEY key, const std::string& valueName, DWORD type,
                                  const std::uint8_t* data, DWORD cbData) {
  // Copied before the Call is built so the record line can describe the data; null data leaves
  // `bytes` empty.
  std::string bytes;
  if (data) bytes.assign(reinterpret_cast<const char*>(data), cbData);
  Call call(record_, "RegSetValueExA",
            {machine_.KeyText(key), valueName, DescribeData(type, bytes)}, valueName);
  if (call.injected) return call.Code(*call.injected);
  // Here the injected failure wins over the parameter check, the reverse of
  // RegCreateKeyA/RegOpenKeyA; null data with cbData 0 is accepted and stores an empty value.
  if (!data && cbData > 0) return call.Code(kErrorInvalidParameter);
  return call.Code(machine_.SetValue(key, valueName, type, std::move(bytes)));
}

LONG FakePlatform::RegDeleteValueA(HKEY key, const std::string& valueName) {
  Call call(record_, "RegDeleteValueA", {machine_.KeyText(key), valueName}, valueName);
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.DeleteValue(key, valueName));
}

LONG FakePlatform::RegCloseKey(HKEY key) {
  // The key is recorded by its text; the subject is empty.
  Call call(record_, "RegCloseKey", {machine_.KeyText(key)}, {});
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.CloseKey(key));
}

// ---- SysInfo ----

UINT FakePlatform::GetWindowsDirectoryA(char* buffer, UINT size) {
  // An injected failure returns 0 through Bool(false) and marks the line " -> 0"; the rule's code
  // itself is not reported. The success path returns the fill result without going through the
  // Call, so it is never marked.
  Call call(record_, "GetWindowsDirectoryA", {}, {});
  if (call.injected) return call.Bool(false);
  return FillFolderBuffer(windowsDirectory, buffer, size);
}

UINT FakePlatform::GetSystemDirectoryA(char* buffer, UINT size) {
  Call call(record_, "GetSystemDirectoryA", {}, {});
  if (call.injected) return call.Bool(false);
  return FillFolderBuffer(systemDirectory, buffer, size);
}

BOOL FakePlatform::GetUserNameA(char* buffer, DWORD* count) {
  Call call(record_, "GetUserNameA", {}, {});
  if (call.injected) return call.Bool(false);
  // The user name's count includes the terminator and the computer name's does not; the two
  // helpers differ only in that.
  return call.Bool(FillNameBuffer(userName, buffer, count, NameCount::WithTerminator));
}

BOOL FakePlatform::GetComputerNameA(char* buffer, DWORD* count) {
  Call call(record_, "GetComputerNameA", {}, {});
  if (call.injected) return call.Bool(false);
  return call.Bool(FillNameBuffer(computerName, buffer, count, NameCount::WithoutTerminator));
}

BOOL FakePlatform::GetVersionExA(OSVERSIONINFOA* info) {
  Call call(record_, "GetVersionExA", {}, {});
  // `versionQueryFails` fails the call without any rule and consumes nothing.
  if (call.injected || versionQueryFails) return call.Bool(false);
  return call.Bool(rules::FillVersionRecord(platformId, info));
}

// ---- Files ----

DWORD FakePlatform::CopyFileA(const std::string& from, const std::string& to) {
  // The source path is the subject, so a rule with a subject targets the file being copied, not
  // its destination.
  Call call(record_, "CopyFileA", {from, to}, from);
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.Copy(from, to));
}

DWORD FakePlatform::CreateDirectoryA(const std::string& path) {
  Call call(record_, "CreateDirectoryA", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.CreateFolder(path));
}

DWORD FakePlatform::DeleteFileA(const std::string& path) {
  Call call(record_, "DeleteFileA", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.Delete(path));
}

DWORD FakePlatform::SetFileAttributesA(const std::string& path, DWORD attributes) {
  Call call(record_, "SetFileAttributesA", {path, Hex(attributes)}, path);
  if (call.injected) return call.Code(*call.injected);
  return call.Code(machine_.SetAttributes(path, attributes));
}

DWORD FakePlatform::GetFileAttributesA(const std::string& path, DWORD* attributes) {
  Call call(record_, "GetFileAttributesA", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  // Unlike the registry opens, an injected failure is returned before the null-pointer check.
  if (!attributes) return call.Code(kErrorInvalidParameter);
  return call.Code(machine_.GetAttributes(path, attributes));
}

DWORD FakePlatform::LookupEntry(const std::string& path, std::string* name) {
  Call call(record_, "LookupEntry", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  if (!name) return call.Code(kErrorInvalidParameter);
  return call.Code(machine_.LookUp(path, name));
}

DWORD FakePlatform::ListOrdinaryFiles(const std::string& pattern, std::vector<std::string>* names) {
  Call call(record_, "ListOrdinaryFiles", {pattern}, pattern);
  if (call.injected) return call.Code(*call.injected);
  if (!names) return call.Code(kErrorInvalidParameter);
  return call.Code(machine_.List(pattern, names));
}

DWORD FakePlatform::WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
  Call call(record_, "WriteTextFile", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  // The lines are joined by rules::CrLfText, and the file is stored with the archive attribute
  // whatever attributes it had before.
  return call.Code(machine_.Write(path, rules::CrLfText(lines), kFileAttributeArchive));
}

DWORD FakePlatform::ReadFileBytes(const std::string& path, std::string* bytes) {
  Call call(record_, "ReadFileBytes", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  if (!bytes) return call.Code(kErrorInvalidParameter);
  return call.Code(machine_.Read(path, bytes));
}

// Reads into a local buffer that is discarded; only the result code reaches the caller.
DWORD FakePlatform::ReadThrough(const std::string& path) {
  Call call(record_, "ReadThrough", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  std::string bytes;
  return call.Code(machine_.Read(path, &bytes));
}

std::vector<std::string> FakePlatform::GetLogicalDrives() {
  Call call(record_, "GetLogicalDrives", {}, {});
  // The line is marked with the injected code, but the caller only sees an empty list, the same as
  // a machine with no drives.
  if (call.injected) {
    call.Code(*call.injected);
    return {};
  }
  return machine_.Drives();
}

// Memory is as durable as this machine gets: only an injected failure fails.
DWORD FakePlatform::FlushWrittenFiles() {
  Call call(record_, "FlushWrittenFiles", {}, {});
  // Code marks nothing for success, so this line stays unmarked unless a rule applies.
  return call.Code(call.injected.value_or(kErrorSuccess));
}

// ---- Processes ----

DWORD FakePlatform::StartProcess(const std::string& commandLine, int showCommand,
                                 DWORD* processId) {
  // The whole command line is the subject, so a rule with a subject must match it entirely,
  // ignoring case.
  Call call(record_, "StartProcess", {commandLine, std::to_string(showCommand)}, commandLine);
  if (call.injected) return call.Code(*call.injected);
  if (!processId) return call.Code(kErrorInvalidParameter);
  const ProgramSearch search{programFolder, systemDirectory, windowsDirectory};
  // A candidate path counts as found only when the in-memory machine holds a file at it.
  const auto resolved = ResolveCommandLine(
      commandLine, search, [this](const std::string& path) { return machine_.IsFile(path); });
  // An unresolved command line starts nothing: no pid, no entry in `running` or `started`.
  if (!resolved) return call.Code(kErrorFileNotFound);
  const DWORD pid = machine_.NewPid(running);
  // The snapshot name is the stored name of the program file when the machine has one, otherwise
  // the last path component, e.g. "C:\\WINDOWS\\notepad.exe" gives "notepad.exe".
  running[pid] = machine_.StoredName(resolved->program).value_or(FileNameOf(resolved->program));
  started.push_back({commandLine, resolved->program, resolved->argumentText, showCommand, pid});
  *processId = pid;
  // A copy: the script may start further programs, which grows `started`.
  const Started record = started.back();
  // Runs after `running`, `started` and *processId are all set, so the script sees the process
  // already running and may call EndProcess on it.
  if (onStart) onStart(record);
  // Success is returned directly, not through the Call, so the line stays unmarked.
  return kErrorSuccess;
}

HANDLE FakePlatform::CreateToolhelp32Snapshot(DWORD flags, DWORD processId) {
  Call call(record_, "CreateToolhelp32Snapshot", {std::to_string(flags), std::to_string(processId)},
            {});
  // Handle marks the line " -> 0" because the returned value equals the failure value.
  if (call.injected) return call.Handle(kInvalidHandleValue, kInvalidHandleValue);
  FakeMachine::ProcessList processes;
  // Without the process flag the snapshot is empty; with it, the snapshot holds a copy of
  // `running`, so starting or ending processes afterwards does not change it.
  if (flags & kTh32csSnapProcess) processes.assign(running.begin(), running.end());
  return machine_.OpenSnapshot(std::move(processes));
}

BOOL FakePlatform::Process32First(HANDLE snapshot, PROCESSENTRY32* entry) {
  Call call(record_, "Process32First", {}, {});
  if (call.injected) return call.Bool(false);
  // true starts from the snapshot's first entry; Process32Next passes false to continue after the
  // last one returned.
  return call.Bool(machine_.NextProcess(snapshot, true, entry));
}

BOOL FakePlatform::Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) {
  Call call(record_, "Process32Next", {}, {});
  if (call.injected) return call.Bool(false);
  return call.Bool(machine_.NextProcess(snapshot, false, entry));
}

HANDLE FakePlatform::OpenProcess(DWORD access, BOOL /*inheritHandle*/, DWORD processId) {
  Call call(record_, "OpenProcess", {Hex(access), std::to_string(processId)}, {});
  // An injected failure, an id not in `running` and an id in `unopenable` all give the same null
  // handle; the access rights are only recorded.
  if (call.injected || !running.count(processId) || unopenable.count(processId)) {
    return call.Handle(kNullHandle, kNullHandle);
  }
  return machine_.OpenProcessHandle(processId);
}

// Never blocks: a running process "waits" the whole time at once.
bool FakePlatform::WaitForExit(DWORD processId, DWORD milliseconds) {
  // No rule's failure is used here, though the constructor still consumes a matching rule's count.
  const Call call(record_, "WaitForExit", {std::to_string(processId), std::to_string(milliseconds)},
                  {});
  // true while the id is still in `running`, false once EndProcess removed it or if it never ran.
  return running.count(processId) > 0;
}

bool FakePlatform::ModulesReadable(HANDLE process) const {
  const std::optional<DWORD> pid = machine_.ProcessOf(process);
  // A handle the machine does not know, a process that has ended, and one still in
  // `loadingModules` all count as unreadable.
  return pid && running.count(*pid) && !loadingModules.count(*pid);
}

BOOL FakePlatform::PsapiEnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb,
                                           DWORD* cbNeeded) {
  Call call(record_, "EnumProcessModules", {}, {});
  // Marked before BindPsapi throws, so the record shows the failure code even though the exception
  // skips the rest.
  if (psapiMissing) call.Mark(kErrorProcNotFound);
  BindPsapi(psapiMissing, "EnumProcessModules");
  // Reached only when the library is present; then an injected failure or unreadable modules give
  // FALSE.
  if (call.injected || !ModulesReadable(process)) return call.Bool(false);
  return call.Bool(rules::FillModuleList(modules, cb, cbNeeded));
}

BOOL FakePlatform::PsapiGetModuleInformation(HANDLE process, HMODULE module, MODULEINFO* info,
                                             DWORD cb) {
  Call call(record_, "GetModuleInformation", {}, {});
  if (psapiMissing) call.Mark(kErrorProcNotFound);
  BindPsapi(psapiMissing, "GetModuleInformation");
  if (call.injected || !ModulesReadable(process)) return call.Bool(false);
  return call.Bool(rules::FillModuleInformation(module, info, cb));
}

BOOL FakePlatform::CloseHandle(HANDLE handle) {
  const std::optional<std::string> kind = machine_.HandleKind(handle);
  // The header's record format lists snapshot, process and 0; any handle without a kind is written
  // as its number.
  const std::string what = kind ? *kind : handle == kNullHandle ? "0" : std::to_string(handle);
  Call call(record_, "CloseHandle", {what}, {});
  if (call.injected) return call.Bool(false);
  return call.Bool(machine_.CloseHandle(handle));
}

std::string FakePlatform::ArgumentText() {
  Call call(record_, "ArgumentText", {}, {});
  // The injected code is marked on the line, but the caller only gets an empty string.
  if (call.injected) {
    call.Code(*call.injected);
    return {};
  }
  return argumentText;
}

std::string FakePlatform::ProgramFolder() {
  Call call(record_, "ProgramFolder", {}, {});
  // As in ArgumentText, the caller only gets an empty folder; the code appears solely on the
  // record line.
  if (call.injected) {
    call.Code(*call.injected);
    return {};
  }
  return programFolder;
}

}  // namespace platform::fake
