// The fake's machine: registry keys, drives and handles in maps, by the Windows rules of core.
#include "fake_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/files.h"
#include "platform/win_text.h"
#include "rules/files.h"
#include "rules/paths.h"
#include "rules/registry.h"

namespace platform::fake {

namespace {

// Only these four bits are ever kept by SetAttributes and PutFile. The directory and normal bits
// are derived when attributes are reported.
constexpr DWORD kSettableAttributes =
    kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive;
// NewPid starts counting here and skips ids already running.
constexpr DWORD kFirstPid = 1000;
// Registry keys and handles draw from the one counter nextHandle_, stepping by 4, so an HKEY and a
// HANDLE from this machine never share a value.
constexpr HANDLE kFirstHandle = 0x100;

// Used by KeyText for a handle that is not open; for example, 0x104 prints as "0x104".
std::string Hex(std::uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

FakeMachine::FakeMachine() : nextHandle_(kFirstHandle), nextPid_(kFirstPid) {
  // This gives drive C: its root and the WINDOWS and system32 folders before any test setup runs.
  MakeFolders("C:\\WINDOWS\\system32");
}

FakeMachine::~FakeMachine() = default;

// ---- registry ----

FakeMachine::Key* FakeMachine::FindKey(Key& from, std::string_view path) {
  std::vector<std::string_view> levels;
  // A refused path gives nullptr, just as a missing key does; OpenKey tells the two apart itself.
  if (rules::SplitKeyPath(path, &levels)) return nullptr;
  Key* key = &from;
  for (std::string_view level : levels) {
    // Subkeys are looked up by folded name, so "Software" and "SOFTWARE" lead to the same key.
    auto it = key->subkeys.find(AsciiFold(level));
    if (it == key->subkeys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

FakeMachine::Key* FakeMachine::MakeKey(Key& from, std::string_view path) {
  std::vector<std::string_view> levels;
  if (rules::SplitKeyPath(path, &levels)) return nullptr;
  Key* key = &from;
  for (std::string_view level : levels) {
    // operator[] inserts an empty slot for a missing level. That slot is filled here and keeps the
    // spelling of its first creation.
    auto& slot = key->subkeys[AsciiFold(level)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = level;
    }
    key = slot.get();
  }
  return key;
}

FakeMachine::Key* FakeMachine::ResolveKey(HKEY handle) {
  // HKLM has no entry in keys_ and resolves straight to root_. A closed or unknown handle gives
  // nullptr.
  if (handle == kHkeyLocalMachine) return &root_;
  auto it = keys_.find(handle);
  return it == keys_.end() ? nullptr : it->second.key;
}

std::string FakeMachine::KeyText(HKEY handle) const {
  if (handle == kHkeyLocalMachine) return "HKLM";
  if (handle == 0) return "0";
  auto it = keys_.find(handle);
  // An unknown handle is shown by its number, so a log can still name it.
  return it == keys_.end() ? Hex(handle) : it->second.path;
}

LONG FakeMachine::OpenKey(HKEY root, std::string_view subKey, bool create, HKEY* result) {
  Key* from = ResolveKey(root);  // HKLM, or a key opened before
  if (!from) return kErrorInvalidHandle;
  std::vector<std::string_view> levels;
  // The split is checked here to return its own code, such as kErrorBadPathname. MakeKey and
  // FindKey would only give nullptr, which would read as kErrorFileNotFound.
  if (const DWORD code = rules::SplitKeyPath(subKey, &levels)) return code;
  Key* key = create ? MakeKey(*from, subKey) : FindKey(*from, subKey);
  if (!key) return kErrorFileNotFound;
  // Each open gets a fresh handle, even for a key already open. keys_ stores a pointer into
  // root_'s tree together with subKey exactly as given, not joined to the root's path.
  const auto handle = static_cast<HKEY>(nextHandle_);
  nextHandle_ += 4;
  keys_[handle] = {key, std::string(subKey)};
  *result = handle;
  return kErrorSuccess;
}

LONG FakeMachine::QueryValue(HKEY key, const std::string& name, DWORD* type, std::uint8_t* data,
                             DWORD* cbData) {
  Key* node = ResolveKey(key);
  if (!node) return kErrorInvalidHandle;
  // The value is found by folded name and copied into the rules' record. rules::QueryValue then
  // applies the buffer and size rules.
  const auto find = [&](rules::StoredValue* found) -> DWORD {
    auto it = node->values.find(AsciiFold(name));
    if (it == node->values.end()) return kErrorFileNotFound;
    *found = {it->second.value.type, it->second.value.bytes};
    return kErrorSuccess;
  };
  return rules::QueryValue(find, type, data, cbData);
}

LONG FakeMachine::SetValue(HKEY key, const std::string& name, DWORD type, std::string bytes) {
  Key* node = ResolveKey(key);
  if (!node) return kErrorInvalidHandle;
  auto& slot = node->values[AsciiFold(name)];
  // A value that is new has an empty name slot; an existing one keeps its first spelling even when
  // set through another case.
  if (slot.name.empty()) slot.name = name;  // an existing value keeps its spelling
  slot.value = {type, std::move(bytes)};
  return kErrorSuccess;
}

LONG FakeMachine::DeleteValue(HKEY key, const std::string& name) {
  Key* node = ResolveKey(key);
  if (!node) return kErrorInvalidHandle;
  // erase returns the number removed, so a missing value gives kErrorFileNotFound.
  return node->values.erase(AsciiFold(name)) ? kErrorSuccess : kErrorFileNotFound;
}

LONG FakeMachine::CloseKey(HKEY key) {
  if (key == kHkeyLocalMachine) return kErrorSuccess;  // closing a root is allowed, a no-op
  return keys_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
}

void FakeMachine::PutValue(std::string_view keyPath, const std::string& name, FakeValue value) {
  // Missing keys along the path are created. Only a path starting with a separator is refused, and
  // that refusal throws instead of returning a code.
  Key* key = MakeKey(root_, keyPath);
  if (!key)
    throw std::invalid_argument("key path begins with a separator: " + std::string(keyPath));
  auto& slot = key->values[AsciiFold(name)];
  if (slot.name.empty()) slot.name = name;
  slot.value = std::move(value);
}

std::optional<FakeValue> FakeMachine::Value(std::string_view keyPath,
                                            const std::string& name) const {
  // const_cast is needed only because FindKey takes a mutable key; nothing is changed through it.
  const Key* key = FindKey(const_cast<Key&>(root_), keyPath);
  if (!key) return std::nullopt;
  auto it = key->values.find(AsciiFold(name));
  if (it == key->values.end()) return std::nullopt;
  return it->second.value;
}

bool FakeMachine::KeyExists(std::string_view keyPath) const {
  return FindKey(const_cast<Key&>(root_), keyPath) != nullptr;
}

// ---- files ----

namespace {

// A folder reports the directory bit plus its stored bits. A file with no bits reports NORMAL,
// e.g. 0 becomes kFileAttributeNormal while ARCHIVE stays ARCHIVE.
DWORD ReportedAttributes(bool folder, DWORD attributes) {
  if (folder) return kFileAttributeDirectory | attributes;
  return attributes ? attributes : kFileAttributeNormal;
}

// Hidden and system entries are left out of listings and of the names a lookup gives.
bool IsOrdinary(DWORD attributes) {
  return !(attributes & (kFileAttributeHidden | kFileAttributeSystem));
}

}  // namespace

FakeMachine::Entry* FakeMachine::Child(Entry& folder, std::string_view name) {
  auto it = folder.children.find(AsciiFold(name));
  return it == folder.children.end() ? nullptr : it->second.get();
}

FakeMachine::Entry& FakeMachine::AddEntry(Entry& folder, std::string_view name, bool isFolder) {
  auto entry = std::make_unique<Entry>();
  entry->name = name;
  entry->folder = isFolder;
  // A new file starts with only the archive bit set; a new folder starts with none.
  if (!isFolder) entry->attributes = kFileAttributeArchive;
  // Callers check Child first. An existing entry under the same folded name would be replaced
  // here, together with everything below it.
  auto& slot = folder.children[AsciiFold(name)];
  slot = std::move(entry);
  return *slot;
}

DWORD FakeMachine::Locate(std::string_view path, Location* out) const {
  rules::WindowsPath parsed;
  // A path without a drive fails with ParseWindowsPath's own code before any drive is consulted.
  if (const DWORD code = rules::ParseWindowsPath(path, &parsed)) return code;
  return Locate(parsed, parsed.components.size(), out);
}

// Follows the first `count` components of a parsed path. A drive that is not mapped cannot be
// read at all, as the emulated machine reports it.
DWORD FakeMachine::Locate(const rules::WindowsPath& path, std::size_t count, Location* out) const {
  auto drive = drives_.find(path.drive);
  if (drive == drives_.end()) return kErrorNotReady;
  Location location;
  location.entry = drive->second.get();
  // Every component but the last must be an existing folder. For "C:\a\b", a missing "a" gives
  // kErrorPathNotFound, while a missing "b" succeeds with entry null, folder set to "a" and leaf
  // "b", ready for creation.
  for (std::size_t i = 0; i < count; ++i) {
    if (!location.entry || !location.entry->folder) return kErrorPathNotFound;
    location.folder = location.entry;
    location.entry = Child(*location.folder, path.components[i]);
    location.leaf = path.components[i];
  }
  // "file.txt\" names a folder that is not there.
  const bool whole = count == path.components.size();
  // The trailing-separator check applies only when the whole path was followed, not a prefix of it
  // as LookUp asks for.
  if (whole && location.entry && !location.entry->folder && path.trailingSeparator) {
    return kErrorPathNotFound;
  }
  *out = location;
  return kErrorSuccess;
}

FakeMachine::Entry* FakeMachine::Find(std::string_view path) const {
  Location location;
  // Every failure of Locate, including an unmapped drive, reads as "no entry".
  return Locate(path, &location) == kErrorSuccess ? location.entry : nullptr;
}

FakeMachine::Entry& FakeMachine::MakeFolders(std::string_view path) {
  rules::WindowsPath parsed;
  if (rules::ParseWindowsPath(path, &parsed)) {
    throw std::invalid_argument("not a Windows path with a drive: " + std::string(path));
  }
  // Drives come into being on first use. A drive root is a folder with an empty name.
  auto& drive = drives_[parsed.drive];
  if (!drive) {
    drive = std::make_unique<Entry>();
    drive->folder = true;
  }
  Entry* folder = drive.get();
  for (const std::string& part : parsed.components) {
    Entry* next = Child(*folder, part);
    if (!next) next = &AddEntry(*folder, part, true);
    // Existing folders on the way are reused, while a file on the way throws.
    if (!next->folder) {
      throw std::invalid_argument("a file stands in the way: " + std::string(path));
    }
    folder = next;
  }
  return *folder;
}

DWORD FakeMachine::Write(std::string_view path, std::string bytes, DWORD attributes) {
  Location to;
  if (const DWORD code = Locate(path, &to)) return code;
  if (to.entry) {
    // An existing entry is judged by its reported attributes, so a folder carries the directory
    // bit into CheckReplaceable.
    const DWORD existing = ReportedAttributes(to.entry->folder, to.entry->attributes);
    if (const DWORD code = rules::CheckReplaceable(existing)) return code;
  } else {
    // Creating a file needs a parent folder and a name for it.
    if (!to.folder || to.leaf.empty()) return kErrorPathNotFound;
    to.entry = &AddEntry(*to.folder, to.leaf, false);
  }
  to.entry->bytes = std::move(bytes);
  to.entry->attributes = attributes;
  return kErrorSuccess;
}

DWORD FakeMachine::Copy(std::string_view from, std::string_view to) {
  Location source;
  if (const DWORD code = Locate(from, &source)) return code;
  if (!source.entry) return kErrorFileNotFound;
  if (source.entry->folder) return kErrorAccessDenied;
  // Entries are compared instead of the two texts, so "C:\A.TXT" copied to "c:\a.txt" is still
  // caught as the same file.
  if (Find(to) == source.entry) return kErrorSharingViolation;
  // The copy keeps the source's read-only flag and is marked for archiving, as Windows does.
  const DWORD attributes =
      (source.entry->attributes & kFileAttributeReadOnly) | kFileAttributeArchive;
  // Write replaces an existing destination only if CheckReplaceable allows it.
  return Write(to, source.entry->bytes, attributes);
}

DWORD FakeMachine::CreateFolder(std::string_view path) {
  Location location;
  if (const DWORD code = Locate(path, &location)) return code;
  // Locate has already failed if the parent is missing, so only the last level is ever created. A
  // drive root exists already, so location.folder is set whenever the call gets past this point.
  if (location.entry) return kErrorAlreadyExists;
  AddEntry(*location.folder, location.leaf, true);
  return kErrorSuccess;
}

DWORD FakeMachine::Delete(std::string_view path) {
  Location location;
  if (const DWORD code = Locate(path, &location)) return code;
  if (!location.entry) return kErrorFileNotFound;
  // Folders cannot be deleted here, and neither can read-only files.
  if (location.entry->folder || (location.entry->attributes & kFileAttributeReadOnly)) {
    return kErrorAccessDenied;
  }
  location.folder->children.erase(AsciiFold(location.leaf));
  return kErrorSuccess;
}

DWORD FakeMachine::SetAttributes(std::string_view path, DWORD attributes) {
  Location location;
  if (const DWORD code = Locate(path, &location)) return code;
  if (!location.entry) return kErrorFileNotFound;
  // Bits outside the settable four are dropped, so the directory bit can be neither set nor
  // cleared.
  location.entry->attributes = attributes & kSettableAttributes;
  return kErrorSuccess;
}

DWORD FakeMachine::GetAttributes(std::string_view path, DWORD* attributes) {
  Location location;
  if (const DWORD code = Locate(path, &location)) return code;
  if (!location.entry) return kErrorFileNotFound;
  *attributes = ReportedAttributes(location.entry->folder, location.entry->attributes);
  return kErrorSuccess;
}

// The name a lookup gives: a drive root's own path, else the entry of that name or, with
// wildcards, the first match in listing order; only folders and ordinary files count, and a
// folder missing on the way means there is no such entry.
DWORD FakeMachine::LookUp(std::string_view path, std::string* name) {
  rules::WindowsPath parsed;
  if (const DWORD code = rules::ParseWindowsPath(path, &parsed)) return code;
  const std::size_t count = parsed.components.size();
  Location folder;
  // Only the parent folder is located, so that the last component can be a wildcard pattern. With
  // no components, this follows the drive alone.
  const DWORD code = Locate(parsed, count ? count - 1 : 0, &folder);
  // Only an unmapped drive is reported as an error. Any other failure gives an empty name and
  // success.
  if (code == kErrorNotReady) return code;
  if (count == 0) {
    *name = std::string(1, parsed.drive) + ":\\";
  } else if (code == kErrorSuccess && folder.entry && folder.entry->folder) {
    *name = FirstMatch(*folder.entry, parsed.components.back());
  } else {
    name->clear();
  }
  return kErrorSuccess;
}

std::string FakeMachine::FirstMatch(Entry& folder, const std::string& pattern) {
  // Children are visited in the order of their folded names, which is the listing order this
  // lookup uses.
  return rules::FirstMatch(
      folder.children, pattern,
      [](const auto& keyed) -> const std::string& { return keyed.second->name; },
      [](const auto& keyed) { return IsOrdinary(keyed.second->attributes); });
}

DWORD FakeMachine::List(std::string_view pattern, std::vector<std::string>* names) {
  auto slash = pattern.find_last_of("\\/");
  // With no separator, a drive-relative pattern such as "C:*.txt" splits after the colon.
  // "C:\dir\*.txt" splits into "C:\dir\" and "*.txt".
  if (slash == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') slash = 1;
  // A pattern without a folder or drive is refused.
  if (slash == std::string_view::npos) return kErrorPathNotFound;
  Location location;
  if (const DWORD code = Locate(pattern.substr(0, slash + 1), &location)) return code;
  if (!location.entry || !location.entry->folder) return kErrorPathNotFound;
  const std::string namePattern(pattern.substr(slash + 1));
  std::vector<std::string> found;
  for (const auto& [key, child] : location.entry->children) {
    // Only ordinary files count, folders never, and the names come back in the order of their
    // folded names.
    if (!child->folder && IsOrdinary(child->attributes) &&
        WildcardMatch(namePattern, child->name)) {
      found.push_back(child->name);
    }
  }
  *names = std::move(found);
  return kErrorSuccess;
}

DWORD FakeMachine::Read(std::string_view path, std::string* bytes) {
  Location location;
  if (const DWORD code = Locate(path, &location)) return code;
  if (!location.entry) return kErrorFileNotFound;
  // Reading a folder is refused with kErrorAccessDenied, not kErrorFileNotFound.
  if (location.entry->folder) return kErrorAccessDenied;
  *bytes = location.entry->bytes;
  return kErrorSuccess;
}

std::vector<std::string> FakeMachine::Drives() const {
  std::vector<std::string> drives;
  // Drives come back in letter order, each as a root such as "C:\".
  for (const auto& [letter, root] : drives_) drives.push_back(std::string(1, letter) + ":\\");
  return drives;
}

void FakeMachine::PutFolder(std::string_view path) { MakeFolders(path); }

void FakeMachine::PutFile(std::string_view path, std::string bytes, DWORD attributes) {
  const auto slash = path.find_last_of("\\/");
  // A separator is needed with a name after it, so "C:\dir\" and "file.txt" both throw.
  if (slash == std::string_view::npos || slash + 1 == path.size()) {
    throw std::invalid_argument("no folder and file name: " + std::string(path));
  }
  // Missing parent folders are created first.
  Entry& folder = MakeFolders(path.substr(0, slash + 1));
  const std::string_view name = path.substr(slash + 1);
  Entry* entry = Child(folder, name);
  if (entry && entry->folder) {
    throw std::invalid_argument("a folder stands there: " + std::string(path));
  }
  if (!entry) entry = &AddEntry(folder, name, false);
  entry->bytes = std::move(bytes);
  entry->attributes = attributes & kSettableAttributes;
}

bool FakeMachine::Exists(std::string_view path) const { return Find(path) != nullptr; }

bool FakeMachine::IsFile(std::string_view path) const {
  const Entry* entry = Find(path);
  return entry && !entry->folder;
}

bool FakeMachine::IsFolder(std::string_view path) const {
  const Entry* entry = Find(path);
  return entry && entry->folder;
}

std::optional<std::string> FakeMachine::StoredName(std::string_view path) const {
  const Entry* entry = Find(path);
  if (!entry) return std::nullopt;
  return entry->name;
}

std::optional<std::string> FakeMachine::FileBytes(std::string_view path) const {
  const Entry* entry = Find(path);
  if (!entry || entry->folder) return std::nullopt;
  return entry->bytes;
}

std::optional<DWORD> FakeMachine::Attributes(std::string_view path) const {
  const Entry* entry = Find(path);
  if (!entry) return std::nullopt;
  return ReportedAttributes(entry->folder, entry->attributes);
}

// ---- handles ----

HANDLE FakeMachine::NewHandle(HandleInfo info) {
  // Each new handle takes the next step of the counter shared with registry keys.
  const HANDLE handle = nextHandle_;
  nextHandle_ += 4;
  handles_.emplace(handle, std::move(info));
  return handle;
}

HANDLE FakeMachine::OpenSnapshot(ProcessList processes) {
  HandleInfo snapshot;
  snapshot.snapshot = true;
  snapshot.processes = std::move(processes);
  return NewHandle(std::move(snapshot));
}

BOOL FakeMachine::NextProcess(HANDLE snapshot, bool first, PROCESSENTRY32* entry) {
  auto it = handles_.find(snapshot);
  if (it == handles_.end() || !it->second.snapshot) return kFalse;
  HandleInfo& info = it->second;
  // The cursor is rewound before the record is checked, so a first call that fails on its record
  // still restarts the list.
  if (first) info.next = 0;
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) return kFalse;
  if (info.next >= info.processes.size()) return kFalse;
  // The cursor advances only once the record has passed every check.
  const auto& [pid, name] = info.processes[info.next++];
  const DWORD size = entry->dwSize;
  // The record is zeroed with its size put back, so unset fields read zero and the name ends up
  // NUL-terminated.
  std::memset(entry, 0, sizeof *entry);
  entry->dwSize = size;
  entry->th32ProcessID = pid;
  // One thread is reported for each process.
  entry->cntThreads = 1;
  // A long name is cut short, leaving the last byte of szExeFile for the NUL.
  const std::size_t length = std::min(name.size(), sizeof entry->szExeFile - 1);
  std::memcpy(entry->szExeFile, name.data(), length);
  return kTrue;
}

HANDLE FakeMachine::OpenProcessHandle(DWORD pid) {
  HandleInfo process;
  process.pid = pid;
  return NewHandle(std::move(process));
}

std::optional<DWORD> FakeMachine::ProcessOf(HANDLE process) const {
  auto it = handles_.find(process);
  // A snapshot handle has no process, so ProcessOf gives nothing for it.
  if (it == handles_.end() || it->second.snapshot) return std::nullopt;
  return it->second.pid;
}

std::optional<std::string> FakeMachine::HandleKind(HANDLE handle) const {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return std::nullopt;
  return it->second.snapshot ? "snapshot" : "process";
}

// Registry keys live in keys_ and are not closed through this call.
bool FakeMachine::CloseHandle(HANDLE handle) { return handles_.erase(handle) > 0; }

DWORD FakeMachine::NewPid(const std::map<DWORD, std::string>& running) {
  while (running.count(nextPid_)) ++nextPid_;
  return nextPid_++;
}

}  // namespace platform::fake
