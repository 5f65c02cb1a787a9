// The scriptable in-memory platform: registry, files and processes in maps, every call recorded.
#include "fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/query_buffers.h"
#include "platform/win_text.h"

namespace platform::fake {

namespace {

constexpr DWORD kSettableAttributes =
    kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive;
constexpr DWORD kFirstPid = 1000;
constexpr HANDLE kFirstHandle = 0x100;
constexpr DWORD kModuleBase = 0x400000;

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 0x0F];
  }
  return text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// ---- registry tree ----

struct Key {
  std::string name;
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by lower-case name
  struct NamedValue {
    std::string name;  // as first written
    FakeValue value;
  };
  std::map<std::string, NamedValue> values;  // by lower-case name
};

// The levels of a key path; doubled and trailing separators are empty levels and skipped.
// Nothing for a path that starts with a separator, which Windows refuses.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
  if (!path.empty() && path.front() == '\\') return std::nullopt;
  std::vector<std::string> levels;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) levels.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

Key* FindKey(Key& root, const std::vector<std::string>& levels) {
  Key* key = &root;
  for (const std::string& level : levels) {
    auto it = key->subkeys.find(AsciiFold(level));
    if (it == key->subkeys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

Key& MakeKey(Key& root, const std::vector<std::string>& levels) {
  Key* key = &root;
  for (const std::string& level : levels) {
    auto& slot = key->subkeys[AsciiFold(level)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = level;
    }
    key = slot.get();
  }
  return *key;
}

// ---- file tree ----

struct Entry {
  std::string name;
  bool folder = false;
  DWORD attributes = 0;  // the settable bits only; the folder bit comes from `folder`
  std::string bytes;
  std::map<std::string, std::unique_ptr<Entry>> children;  // by lower-case name
};

DWORD ReportedAttributes(const Entry& entry) {
  if (entry.folder) return kFileAttributeDirectory | entry.attributes;
  return entry.attributes ? entry.attributes : kFileAttributeNormal;
}

bool IsOrdinary(const Entry& entry) {
  return !(entry.attributes & (kFileAttributeHidden | kFileAttributeSystem));
}

Entry* Child(Entry& folder, std::string_view name) {
  auto it = folder.children.find(AsciiFold(name));
  return it == folder.children.end() ? nullptr : it->second.get();
}

// A Windows path taken apart: "C:\a\..\b\" gives drive C, components {b}, trailing separator.
struct WinPath {
  char drive = 0;
  std::vector<std::string> parts;
  bool trailingSeparator = false;
};

std::optional<WinPath> ParsePath(std::string_view path) {
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) {
    return std::nullopt;
  }
  WinPath parsed;
  parsed.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parsed.parts.empty()) parsed.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parsed.parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path.substr(2)) {
    if (IsSeparator(c)) {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  parsed.trailingSeparator = path.size() > 2 && IsSeparator(path.back());
  return parsed;
}

// Where a path leads: the folder that holds its last component and the entry itself, if any.
struct Location {
  Entry* folder = nullptr;  // null for a drive root
  Entry* entry = nullptr;
  std::string leaf;
};

struct FailRule {
  std::string call;
  DWORD code;
  std::string subject;
  int times;
};

struct HandleInfo {
  enum class Kind { Snapshot, Process };
  Kind kind = Kind::Snapshot;
  DWORD pid = 0;                                         // process handles
  std::vector<std::pair<DWORD, std::string>> processes;  // snapshots: the list when taken
  std::size_t next = 0;                                  // snapshots: the next entry to give
};

std::string FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

struct FakePlatform::State {
  // Drive C: holds the Windows and system folders from the start, as on any installed machine.
  explicit State(std::vector<std::string>& log) : calls(log) {
    MakeFolders("C:\\WINDOWS\\system32");
  }

  std::vector<std::string>& calls;
  std::vector<FailRule> rules;

  Key root;
  struct OpenKey {
    Key* key;
    std::string path;
  };
  std::map<HKEY, OpenKey> keys;

  std::map<char, std::unique_ptr<Entry>> drives;  // by upper-case letter

  std::map<HANDLE, HandleInfo> handles;
  HANDLE nextHandle = kFirstHandle;
  DWORD nextPid = kFirstPid;

  // ---- record and failure injection ----

  // One recorded call: its line in `calls`, and the failure injected into it, if any.
  class Call {
   public:
    Call(State& state, std::string_view name, const std::vector<std::string>& args,
         std::string_view subject)
        : calls_(state.calls), index_(calls_.size()) {
      std::string line(name);
      line += '(';
      for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i];
      calls_.push_back(line + ")");
      injected = state.TakeFailure(name, subject);
    }

    std::optional<DWORD> injected;

    DWORD Code(DWORD code) {
      if (code != kErrorSuccess) Mark(code);
      return code;
    }
    BOOL Bool(bool ok) {
      if (!ok) Mark(0);
      return ok ? kTrue : kFalse;
    }
    HANDLE Handle(HANDLE handle, HANDLE failure) {
      if (handle == failure) Mark(0);
      return handle;
    }
    void Mark(DWORD code) { calls_[index_] += " -> " + std::to_string(code); }

   private:
    std::vector<std::string>& calls_;
    std::size_t index_;
  };

  std::optional<DWORD> TakeFailure(std::string_view call, std::string_view subject) {
    // The latest rule wins, so a test can override an earlier one.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
      if (rule->times == 0 || rule->call != call) continue;
      if (!rule->subject.empty() && !EqualsIgnoreCase(rule->subject, subject)) continue;
      if (rule->times > 0) --rule->times;
      return rule->code;
    }
    return std::nullopt;
  }

  // ---- registry ----

  Key* ResolveKey(HKEY handle) {
    if (handle == kHkeyLocalMachine) return &root;
    auto it = keys.find(handle);
    return it == keys.end() ? nullptr : it->second.key;
  }

  std::string KeyText(HKEY handle) const {
    if (handle == kHkeyLocalMachine) return "HKLM";
    if (handle == 0) return "0";
    auto it = keys.find(handle);
    return it == keys.end() ? Hex(handle) : it->second.path;
  }

  LONG OpenOrCreate(HKEY rootHandle, const std::string& subKey, HKEY* result, bool create) {
    Key* from = ResolveKey(rootHandle);  // HKLM, or a key opened before
    if (!from) return kErrorInvalidHandle;
    const auto levels = SplitKeyPath(subKey);
    if (!levels) return kErrorBadPathname;
    Key* key = create ? &MakeKey(*from, *levels) : FindKey(*from, *levels);
    if (!key) return kErrorFileNotFound;
    const auto handle = static_cast<HKEY>(nextHandle);
    nextHandle += 4;
    keys[handle] = {key, subKey};
    *result = handle;
    return kErrorSuccess;
  }

  // ---- files ----

  DWORD Locate(std::string_view path, Location* out) {
    const auto parsed = ParsePath(path);
    if (!parsed) return kErrorPathNotFound;
    return Locate(*parsed, parsed->parts.size(), out);
  }

  // Follows the first `count` components of a parsed path. A drive that is not mapped cannot be
  // read at all, as the emulated machine reports it.
  DWORD Locate(const WinPath& path, std::size_t count, Location* out) {
    auto drive = drives.find(path.drive);
    if (drive == drives.end()) return kErrorNotReady;
    Location location;
    location.entry = drive->second.get();
    for (std::size_t i = 0; i < count; ++i) {
      if (!location.entry || !location.entry->folder) return kErrorPathNotFound;
      location.folder = location.entry;
      location.entry = Child(*location.folder, path.parts[i]);
      location.leaf = path.parts[i];
    }
    // "file.txt\" names a folder that is not there.
    const bool whole = count == path.parts.size();
    if (whole && location.entry && !location.entry->folder && path.trailingSeparator) {
      return kErrorPathNotFound;
    }
    *out = location;
    return kErrorSuccess;
  }

  // The name a lookup gives: a drive root's own path, else the entry of that name or, with
  // wildcards, the first match in listing order; only folders and ordinary files count, and a
  // folder missing on the way means there is no such entry.
  DWORD LookUp(std::string_view path, std::string* name) {
    const auto parsed = ParsePath(path);
    if (!parsed) return kErrorPathNotFound;
    const std::size_t count = parsed->parts.size();
    Location folder;
    const DWORD code = Locate(*parsed, count ? count - 1 : 0, &folder);
    if (code == kErrorNotReady) return code;
    if (count == 0) {
      *name = std::string(1, parsed->drive) + ":\\";
    } else if (code == kErrorSuccess && folder.entry && folder.entry->folder) {
      *name = FirstMatch(*folder.entry, parsed->parts.back());
    } else {
      name->clear();
    }
    return kErrorSuccess;
  }

  static std::string FirstMatch(Entry& folder, const std::string& pattern) {
    if (!HasWildcards(pattern)) {
      const Entry* entry = Child(folder, pattern);
      return entry && IsOrdinary(*entry) ? entry->name : std::string();
    }
    for (const auto& [key, child] : folder.children) {
      if (IsOrdinary(*child) && WildcardMatch(pattern, child->name)) return child->name;
    }
    return {};
  }

  Entry* Find(std::string_view path) {
    Location location;
    return Locate(path, &location) == kErrorSuccess ? location.entry : nullptr;
  }

  Entry& AddEntry(Entry& folder, const std::string& name, bool isFolder) {
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->folder = isFolder;
    if (!isFolder) entry->attributes = kFileAttributeArchive;
    auto& slot = folder.children[AsciiFold(name)];
    slot = std::move(entry);
    return *slot;
  }

  // The folder at `path`, made with every missing parent; for the test set-up helpers.
  Entry& MakeFolders(const std::string& path) {
    const auto parsed = ParsePath(path);
    if (!parsed) throw std::invalid_argument("not a Windows path with a drive: " + path);
    auto& drive = drives[parsed->drive];
    if (!drive) {
      drive = std::make_unique<Entry>();
      drive->folder = true;
    }
    Entry* folder = drive.get();
    for (const std::string& part : parsed->parts) {
      Entry* next = Child(*folder, part);
      if (!next) next = &AddEntry(*folder, part, true);
      if (!next->folder) throw std::invalid_argument("a file stands in the way: " + path);
      folder = next;
    }
    return *folder;
  }

  // Refuses to replace a file that Windows would not open for writing.
  static DWORD CheckReplaceable(const Entry& entry) {
    if (entry.folder) return kErrorAccessDenied;
    if (entry.attributes & (kFileAttributeReadOnly | kFileAttributeHidden)) {
      return kErrorAccessDenied;
    }
    return kErrorSuccess;
  }

  // Writes a file's bytes, creating it in its folder when it does not exist yet.
  DWORD WriteFile(std::string_view path, std::string bytes, DWORD attributes) {
    Location to;
    if (const DWORD code = Locate(path, &to)) return code;
    if (to.entry) {
      if (const DWORD code = CheckReplaceable(*to.entry)) return code;
    } else {
      if (!to.folder || to.leaf.empty()) return kErrorPathNotFound;
      to.entry = &AddEntry(*to.folder, to.leaf, false);
    }
    to.entry->bytes = std::move(bytes);
    to.entry->attributes = attributes;
    return kErrorSuccess;
  }

  DWORD List(const std::string& pattern, std::vector<std::string>* names) {
    auto slash = pattern.find_last_of("\\/");
    if (slash == std::string::npos && pattern.size() >= 2 && pattern[1] == ':') slash = 1;  // "C:*"
    if (slash == std::string::npos) return kErrorPathNotFound;
    Location location;
    if (const DWORD code = Locate(pattern.substr(0, slash + 1), &location)) return code;
    if (!location.entry || !location.entry->folder) return kErrorPathNotFound;
    const std::string namePattern = pattern.substr(slash + 1);
    std::vector<std::string> found;
    for (const auto& [key, child] : location.entry->children) {
      if (!child->folder && IsOrdinary(*child) && WildcardMatch(namePattern, child->name)) {
        found.push_back(child->name);
      }
    }
    *names = std::move(found);
    return kErrorSuccess;
  }

  // ---- processes ----

  HANDLE NewHandle(HandleInfo info) {
    const HANDLE handle = nextHandle;
    nextHandle += 4;
    handles.emplace(handle, std::move(info));
    return handle;
  }

  HandleInfo* HandleOf(HANDLE handle, HandleInfo::Kind kind) {
    auto it = handles.find(handle);
    return it != handles.end() && it->second.kind == kind ? &it->second : nullptr;
  }

  DWORD NextPid(const std::map<DWORD, std::string>& running) {
    while (running.count(nextPid)) ++nextPid;
    return nextPid++;
  }
};

namespace {

BOOL FillProcessEntry(HandleInfo& snapshot, PROCESSENTRY32* entry) {
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) return kFalse;
  if (snapshot.next >= snapshot.processes.size()) return kFalse;
  const auto& [pid, name] = snapshot.processes[snapshot.next++];
  const DWORD size = entry->dwSize;
  std::memset(entry, 0, sizeof *entry);
  entry->dwSize = size;
  entry->th32ProcessID = pid;
  entry->cntThreads = 1;
  const std::size_t length = std::min(name.size(), sizeof entry->szExeFile - 1);
  std::memcpy(entry->szExeFile, name.data(), length);
  return kTrue;
}

}  // namespace

FakePlatform::FakePlatform() : state_(std::make_unique<State>(calls)) {}

FakePlatform::~FakePlatform() = default;

std::vector<std::string> FakePlatform::CallsNamed(
    std::initializer_list<std::string_view> names) const {
  std::vector<std::string> lines;
  for (const std::string& line : calls) {
    const std::string_view name = std::string_view(line).substr(0, line.find('('));
    if (std::find(names.begin(), names.end(), name) != names.end()) lines.push_back(line);
  }
  return lines;
}

void FakePlatform::FailCall(std::string call, DWORD code, std::string subject, int times) {
  state_->rules.push_back({std::move(call), code, std::move(subject), times});
}

// ---- test set-up and inspection ----

void FakePlatform::AddDrive(char letter) { state_->MakeFolders(std::string(1, letter) + ":\\"); }

void FakePlatform::PutFolder(const std::string& path) { state_->MakeFolders(path); }

void FakePlatform::PutFile(const std::string& path, std::string bytes, DWORD attributes) {
  const auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos || slash + 1 == path.size()) {
    throw std::invalid_argument("no folder and file name: " + path);
  }
  Entry& folder = state_->MakeFolders(path.substr(0, slash + 1));
  const std::string name = path.substr(slash + 1);
  Entry* entry = Child(folder, name);
  if (entry && entry->folder) throw std::invalid_argument("a folder stands there: " + path);
  if (!entry) entry = &state_->AddEntry(folder, name, false);
  entry->bytes = std::move(bytes);
  entry->attributes = attributes & kSettableAttributes;
}

bool FakePlatform::Exists(const std::string& path) const { return state_->Find(path); }

bool FakePlatform::IsFolder(const std::string& path) const {
  const Entry* entry = state_->Find(path);
  return entry && entry->folder;
}

std::optional<std::string> FakePlatform::FileBytes(const std::string& path) const {
  const Entry* entry = state_->Find(path);
  if (!entry || entry->folder) return std::nullopt;
  return entry->bytes;
}

std::optional<DWORD> FakePlatform::Attributes(const std::string& path) const {
  const Entry* entry = state_->Find(path);
  if (!entry) return std::nullopt;
  return ReportedAttributes(*entry);
}

void FakePlatform::PutValue(const std::string& keyPath, const std::string& name, DWORD type,
                            std::string bytes) {
  const auto levels = SplitKeyPath(keyPath);
  if (!levels) throw std::invalid_argument("key path begins with a separator: " + keyPath);
  auto& slot = MakeKey(state_->root, *levels).values[AsciiFold(name)];
  if (slot.name.empty()) slot.name = name;
  slot.value = {type, std::move(bytes)};
}

std::optional<FakeValue> FakePlatform::Value(const std::string& keyPath,
                                             const std::string& name) const {
  const auto levels = SplitKeyPath(keyPath);
  if (!levels) return std::nullopt;
  const Key* key = FindKey(state_->root, *levels);
  if (!key) return std::nullopt;
  auto it = key->values.find(AsciiFold(name));
  if (it == key->values.end()) return std::nullopt;
  return it->second.value;
}

bool FakePlatform::KeyExists(const std::string& keyPath) const {
  const auto levels = SplitKeyPath(keyPath);
  return levels && FindKey(state_->root, *levels);
}

int FakePlatform::OpenHandleCount() const { return static_cast<int>(state_->handles.size()); }

int FakePlatform::OpenKeyCount() const { return static_cast<int>(state_->keys.size()); }

// ---- Registry ----

LONG FakePlatform::RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* result) {
  State::Call call(*state_, "RegCreateKeyA", {state_->KeyText(root), subKey}, subKey);
  if (!result) return call.Code(kErrorInvalidParameter);
  *result = 0;
  if (call.injected) return call.Code(*call.injected);
  return call.Code(state_->OpenOrCreate(root, subKey, result, true));
}

LONG FakePlatform::RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result) {
  State::Call call(*state_, "RegOpenKeyA", {state_->KeyText(root), subKey}, subKey);
  if (!result) return call.Code(kErrorInvalidParameter);
  *result = 0;
  if (call.injected) return call.Code(*call.injected);
  return call.Code(state_->OpenOrCreate(root, subKey, result, false));
}

LONG FakePlatform::RegQueryValueExA(HKEY key, const std::string& valueName, DWORD* type,
                                    std::uint8_t* data, DWORD* cbData) {
  State::Call call(*state_, "RegQueryValueExA", {state_->KeyText(key), valueName}, valueName);
  if (call.injected) return call.Code(*call.injected);
  Key* node = state_->ResolveKey(key);
  if (!node) return call.Code(kErrorInvalidHandle);
  auto it = node->values.find(AsciiFold(valueName));
  if (it == node->values.end()) return call.Code(kErrorFileNotFound);
  if (data && !cbData) return call.Code(kErrorInvalidParameter);
  const FakeValue& value = it->second.value;
  const auto size = static_cast<DWORD>(value.bytes.size());
  if (data) {
    if (*cbData < size) {
      *cbData = size;
      return call.Code(kErrorMoreData);
    }
    std::memcpy(data, value.bytes.data(), size);
  }
  if (cbData) *cbData = size;
  if (type) *type = value.type;
  return kErrorSuccess;
}

namespace {

// The data part of a RegSetValueExA line: text for strings, a number for DWORDs, hex otherwise.
std::string DescribeData(DWORD type, const std::string& bytes) {
  if (type == kRegSz) return "REG_SZ, " + bytes;
  if (type == kRegDword && bytes.size() == 4) {
    DWORD value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return "REG_DWORD, " + std::to_string(value);
  }
  return std::to_string(type) + ", " + HexBytes(bytes);
}

}  // namespace

LONG FakePlatform::RegSetValueExA(HKEY key, const std::string& valueName, DWORD type,
                                  const std::uint8_t* data, DWORD cbData) {
  std::string bytes;
  if (data) bytes.assign(reinterpret_cast<const char*>(data), cbData);
  State::Call call(*state_, "RegSetValueExA",
                   {state_->KeyText(key), valueName, DescribeData(type, bytes)}, valueName);
  if (call.injected) return call.Code(*call.injected);
  Key* node = state_->ResolveKey(key);
  if (!node) return call.Code(kErrorInvalidHandle);
  if (!data && cbData > 0) return call.Code(kErrorInvalidParameter);
  auto& slot = node->values[AsciiFold(valueName)];
  if (slot.name.empty()) slot.name = valueName;  // an existing value keeps its spelling
  slot.value = {type, std::move(bytes)};
  return kErrorSuccess;
}

LONG FakePlatform::RegDeleteValueA(HKEY key, const std::string& valueName) {
  State::Call call(*state_, "RegDeleteValueA", {state_->KeyText(key), valueName}, valueName);
  if (call.injected) return call.Code(*call.injected);
  Key* node = state_->ResolveKey(key);
  if (!node) return call.Code(kErrorInvalidHandle);
  if (!node->values.erase(AsciiFold(valueName))) return call.Code(kErrorFileNotFound);
  return kErrorSuccess;
}

LONG FakePlatform::RegCloseKey(HKEY key) {
  State::Call call(*state_, "RegCloseKey", {state_->KeyText(key)}, {});
  if (call.injected) return call.Code(*call.injected);
  if (key == kHkeyLocalMachine) return kErrorSuccess;  // closing a root is allowed, a no-op
  if (!state_->keys.erase(key)) return call.Code(kErrorInvalidHandle);
  return kErrorSuccess;
}

// ---- SysInfo ----

UINT FakePlatform::GetWindowsDirectoryA(char* buffer, UINT size) {
  State::Call call(*state_, "GetWindowsDirectoryA", {}, {});
  if (call.injected) return call.Bool(false);
  return FillFolderBuffer(windowsDirectory, buffer, size);
}

UINT FakePlatform::GetSystemDirectoryA(char* buffer, UINT size) {
  State::Call call(*state_, "GetSystemDirectoryA", {}, {});
  if (call.injected) return call.Bool(false);
  return FillFolderBuffer(systemDirectory, buffer, size);
}

BOOL FakePlatform::GetUserNameA(char* buffer, DWORD* count) {
  State::Call call(*state_, "GetUserNameA", {}, {});
  if (call.injected) return call.Bool(false);
  return call.Bool(FillNameBuffer(userName, buffer, count, NameCount::WithTerminator));
}

BOOL FakePlatform::GetComputerNameA(char* buffer, DWORD* count) {
  State::Call call(*state_, "GetComputerNameA", {}, {});
  if (call.injected) return call.Bool(false);
  return call.Bool(FillNameBuffer(computerName, buffer, count, NameCount::WithoutTerminator));
}

BOOL FakePlatform::GetVersionExA(OSVERSIONINFOA* info) {
  State::Call call(*state_, "GetVersionExA", {}, {});
  if (call.injected || versionQueryFails || !info) return call.Bool(false);
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return call.Bool(false);
  std::memset(info, 0, sizeof *info);
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  info->dwPlatformId = platformId;
  // A plausible release of the family; callers read only the family.
  const bool nt = platformId == kVerPlatformWin32Nt;
  info->dwMajorVersion = nt ? 5 : 4;
  info->dwMinorVersion = nt ? 1 : 10;
  info->dwBuildNumber = nt ? 2600 : 2222;
  return kTrue;
}

// ---- Files ----

DWORD FakePlatform::CopyFileA(const std::string& from, const std::string& to) {
  State::Call call(*state_, "CopyFileA", {from, to}, from);
  if (call.injected) return call.Code(*call.injected);
  Location source;
  if (const DWORD code = state_->Locate(from, &source)) return call.Code(code);
  if (!source.entry) return call.Code(kErrorFileNotFound);
  if (source.entry->folder) return call.Code(kErrorAccessDenied);
  if (state_->Find(to) == source.entry) return call.Code(kErrorSharingViolation);
  // The copy keeps the source's read-only flag and is marked for archiving, as Windows does.
  const DWORD attributes =
      (source.entry->attributes & kFileAttributeReadOnly) | kFileAttributeArchive;
  return call.Code(state_->WriteFile(to, source.entry->bytes, attributes));
}

DWORD FakePlatform::CreateDirectoryA(const std::string& path) {
  State::Call call(*state_, "CreateDirectoryA", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  Location location;
  if (const DWORD code = state_->Locate(path, &location)) return call.Code(code);
  if (location.entry) return call.Code(kErrorAlreadyExists);
  state_->AddEntry(*location.folder, location.leaf, true);
  return kErrorSuccess;
}

DWORD FakePlatform::DeleteFileA(const std::string& path) {
  State::Call call(*state_, "DeleteFileA", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  Location location;
  if (const DWORD code = state_->Locate(path, &location)) return call.Code(code);
  if (!location.entry) return call.Code(kErrorFileNotFound);
  if (location.entry->folder || (location.entry->attributes & kFileAttributeReadOnly)) {
    return call.Code(kErrorAccessDenied);
  }
  location.folder->children.erase(AsciiFold(location.leaf));
  return kErrorSuccess;
}

DWORD FakePlatform::SetFileAttributesA(const std::string& path, DWORD attributes) {
  State::Call call(*state_, "SetFileAttributesA", {path, Hex(attributes)}, path);
  if (call.injected) return call.Code(*call.injected);
  Location location;
  if (const DWORD code = state_->Locate(path, &location)) return call.Code(code);
  if (!location.entry) return call.Code(kErrorFileNotFound);
  location.entry->attributes = attributes & kSettableAttributes;
  return kErrorSuccess;
}

DWORD FakePlatform::GetFileAttributesA(const std::string& path, DWORD* attributes) {
  State::Call call(*state_, "GetFileAttributesA", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  if (!attributes) return call.Code(kErrorInvalidParameter);
  Location location;
  if (const DWORD code = state_->Locate(path, &location)) return call.Code(code);
  if (!location.entry) return call.Code(kErrorFileNotFound);
  *attributes = ReportedAttributes(*location.entry);
  return kErrorSuccess;
}

DWORD FakePlatform::LookupEntry(const std::string& path, std::string* name) {
  State::Call call(*state_, "LookupEntry", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  if (!name) return call.Code(kErrorInvalidParameter);
  return call.Code(state_->LookUp(path, name));
}

DWORD FakePlatform::ListOrdinaryFiles(const std::string& pattern, std::vector<std::string>* names) {
  State::Call call(*state_, "ListOrdinaryFiles", {pattern}, pattern);
  if (call.injected) return call.Code(*call.injected);
  if (!names) return call.Code(kErrorInvalidParameter);
  return call.Code(state_->List(pattern, names));
}

DWORD FakePlatform::WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
  State::Call call(*state_, "WriteTextFile", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return call.Code(state_->WriteFile(path, std::move(text), kFileAttributeArchive));
}

DWORD FakePlatform::ReadFileBytes(const std::string& path, std::string* bytes) {
  State::Call call(*state_, "ReadFileBytes", {path}, path);
  if (call.injected) return call.Code(*call.injected);
  if (!bytes) return call.Code(kErrorInvalidParameter);
  Location location;
  if (const DWORD code = state_->Locate(path, &location)) return call.Code(code);
  if (!location.entry) return call.Code(kErrorFileNotFound);
  if (location.entry->folder) return call.Code(kErrorAccessDenied);
  *bytes = location.entry->bytes;
  return kErrorSuccess;
}

std::vector<std::string> FakePlatform::GetLogicalDrives() {
  State::Call call(*state_, "GetLogicalDrives", {}, {});
  if (call.injected) {
    call.Code(*call.injected);
    return {};
  }
  std::vector<std::string> drives;
  for (const auto& [letter, root] : state_->drives)
    drives.push_back(std::string(1, letter) + ":\\");
  return drives;
}

// Memory is as durable as this machine gets: only an injected failure fails.
DWORD FakePlatform::FlushWrittenFiles() {
  State::Call call(*state_, "FlushWrittenFiles", {}, {});
  return call.Code(call.injected.value_or(kErrorSuccess));
}

// ---- Processes ----

DWORD FakePlatform::StartProcess(const std::string& commandLine, int showCommand,
                                 DWORD* processId) {
  State::Call call(*state_, "StartProcess", {commandLine, std::to_string(showCommand)},
                   commandLine);
  if (call.injected) return call.Code(*call.injected);
  if (!processId) return call.Code(kErrorInvalidParameter);
  const ProgramSearch search{programFolder, systemDirectory, windowsDirectory};
  const auto resolved = ResolveCommandLine(commandLine, search, [this](const std::string& path) {
    const Entry* entry = state_->Find(path);
    return entry && !entry->folder;
  });
  if (!resolved) return call.Code(kErrorFileNotFound);
  const DWORD pid = state_->NextPid(running);
  const Entry* program = state_->Find(resolved->program);
  running[pid] = program ? program->name : FileNameOf(resolved->program);
  started.push_back({commandLine, resolved->program, resolved->argumentText, showCommand, pid});
  *processId = pid;
  // A copy: the script may start further programs, which grows `started`.
  const Started record = started.back();
  if (onStart) onStart(record);
  return kErrorSuccess;
}

HANDLE FakePlatform::CreateToolhelp32Snapshot(DWORD flags, DWORD processId) {
  State::Call call(*state_, "CreateToolhelp32Snapshot",
                   {std::to_string(flags), std::to_string(processId)}, {});
  if (call.injected) return call.Handle(kInvalidHandleValue, kInvalidHandleValue);
  HandleInfo snapshot;
  if (flags & kTh32csSnapProcess) snapshot.processes.assign(running.begin(), running.end());
  return state_->NewHandle(std::move(snapshot));
}

BOOL FakePlatform::Process32First(HANDLE snapshot, PROCESSENTRY32* entry) {
  State::Call call(*state_, "Process32First", {}, {});
  HandleInfo* info = state_->HandleOf(snapshot, HandleInfo::Kind::Snapshot);
  if (call.injected || !info) return call.Bool(false);
  info->next = 0;
  return call.Bool(FillProcessEntry(*info, entry));
}

BOOL FakePlatform::Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) {
  State::Call call(*state_, "Process32Next", {}, {});
  HandleInfo* info = state_->HandleOf(snapshot, HandleInfo::Kind::Snapshot);
  if (call.injected || !info) return call.Bool(false);
  return call.Bool(FillProcessEntry(*info, entry));
}

HANDLE FakePlatform::OpenProcess(DWORD access, BOOL /*inheritHandle*/, DWORD processId) {
  State::Call call(*state_, "OpenProcess", {Hex(access), std::to_string(processId)}, {});
  if (call.injected || !running.count(processId) || unopenable.count(processId)) {
    return call.Handle(kNullHandle, kNullHandle);
  }
  HandleInfo process;
  process.kind = HandleInfo::Kind::Process;
  process.pid = processId;
  return state_->NewHandle(std::move(process));
}

namespace {

// Entry points of the process-status library are bound at their first use; a system without
// the library fails that binding.
void BindPsapi(bool missing, const char* entryPoint) {
  if (missing) throw Error(std::string("Bind ") + entryPoint, "PSAPI", kErrorProcNotFound);
}

}  // namespace

BOOL FakePlatform::PsapiEnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb,
                                           DWORD* cbNeeded) {
  State::Call call(*state_, "EnumProcessModules", {}, {});
  if (psapiMissing) call.Mark(kErrorProcNotFound);
  BindPsapi(psapiMissing, "EnumProcessModules");
  const HandleInfo* info = state_->HandleOf(process, HandleInfo::Kind::Process);
  if (call.injected || !info || !running.count(info->pid) || loadingModules.count(info->pid)) {
    return call.Bool(false);
  }
  if (modules && cb >= sizeof(HMODULE)) modules[0] = kModuleBase;
  if (cbNeeded) *cbNeeded = sizeof(HMODULE);
  return kTrue;
}

BOOL FakePlatform::PsapiGetModuleInformation(HANDLE process, HMODULE module, MODULEINFO* info,
                                             DWORD cb) {
  State::Call call(*state_, "GetModuleInformation", {}, {});
  if (psapiMissing) call.Mark(kErrorProcNotFound);
  BindPsapi(psapiMissing, "GetModuleInformation");
  const HandleInfo* handle = state_->HandleOf(process, HandleInfo::Kind::Process);
  if (call.injected || !handle || !running.count(handle->pid) ||
      loadingModules.count(handle->pid)) {
    return call.Bool(false);
  }
  if (module != kModuleBase || !info || cb < sizeof(MODULEINFO)) return call.Bool(false);
  *info = {kModuleBase, 0x10000, kModuleBase + 0x1000};
  return kTrue;
}

BOOL FakePlatform::CloseHandle(HANDLE handle) {
  auto it = state_->handles.find(handle);
  std::string what = handle == kNullHandle ? "0" : std::to_string(handle);
  if (it != state_->handles.end()) {
    what = it->second.kind == HandleInfo::Kind::Snapshot ? "snapshot" : "process";
  }
  State::Call call(*state_, "CloseHandle", {what}, {});
  if (call.injected || it == state_->handles.end()) return call.Bool(false);
  state_->handles.erase(it);
  return kTrue;
}

std::string FakePlatform::ArgumentText() {
  State::Call call(*state_, "ArgumentText", {}, {});
  if (call.injected) {
    call.Code(*call.injected);
    return {};
  }
  return argumentText;
}

std::string FakePlatform::ProgramFolder() {
  State::Call call(*state_, "ProgramFolder", {}, {});
  if (call.injected) {
    call.Code(*call.injected);
    return {};
  }
  return programFolder;
}

}  // namespace platform::fake
