// The fake's machine in memory: the registry, drives with their folders and files, and the
// handles of snapshots and processes. Each operation gives the Windows result; nothing is
// recorded here (FakePlatform records the calls and injects failures).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "rules/paths.h"

namespace platform::fake {

struct FakeValue {
  DWORD type = kRegNone;
  std::string bytes;
};

class FakeMachine {
 public:
  // Drive C: holds the Windows and system folders from the start, as on any installed machine.
  FakeMachine();
  ~FakeMachine();

  // ---- registry (HKEY_LOCAL_MACHINE and the keys opened from it) ----
  LONG OpenKey(HKEY root, std::string_view subKey, bool create, HKEY* result);
  LONG QueryValue(HKEY key, const std::string& name, DWORD* type, std::uint8_t* data,
                  DWORD* cbData);
  LONG SetValue(HKEY key, const std::string& name, DWORD type, std::string bytes);
  LONG DeleteValue(HKEY key, const std::string& name);
  LONG CloseKey(HKEY key);
  // "HKLM", "0", or the path the key was opened with.
  std::string KeyText(HKEY key) const;
  int OpenKeyCount() const { return static_cast<int>(keys_.size()); }

  void PutValue(std::string_view keyPath, const std::string& name, FakeValue value);
  std::optional<FakeValue> Value(std::string_view keyPath, const std::string& name) const;
  bool KeyExists(std::string_view keyPath) const;

  // ---- files (Windows paths, case-insensitive) ----
  DWORD Copy(std::string_view from, std::string_view to);
  DWORD CreateFolder(std::string_view path);
  DWORD Delete(std::string_view path);
  DWORD SetAttributes(std::string_view path, DWORD attributes);
  DWORD GetAttributes(std::string_view path, DWORD* attributes);
  DWORD LookUp(std::string_view path, std::string* name);
  DWORD List(std::string_view pattern, std::vector<std::string>* names);
  DWORD Write(std::string_view path, std::string bytes, DWORD attributes);
  DWORD Read(std::string_view path, std::string* bytes);
  std::vector<std::string> Drives() const;

  void PutFolder(std::string_view path);  // with every missing parent
  void PutFile(std::string_view path, std::string bytes, DWORD attributes);
  bool IsFile(std::string_view path) const;
  bool IsFolder(std::string_view path) const;
  bool Exists(std::string_view path) const;
  // The name the entry at `path` is stored under, if there is one.
  std::optional<std::string> StoredName(std::string_view path) const;
  std::optional<std::string> FileBytes(std::string_view path) const;
  std::optional<DWORD> Attributes(std::string_view path) const;

  // ---- handles of snapshots and processes ----
  using ProcessList = std::vector<std::pair<DWORD, std::string>>;
  HANDLE OpenSnapshot(ProcessList processes);
  // The next entry of the snapshot (from its first with `first`); kFalse at its end, for a
  // handle that is no snapshot, or for a record too small.
  BOOL NextProcess(HANDLE snapshot, bool first, PROCESSENTRY32* entry);
  HANDLE OpenProcessHandle(DWORD pid);
  // The process of a process handle.
  std::optional<DWORD> ProcessOf(HANDLE process) const;
  // "snapshot", "process", or nothing for a handle not open.
  std::optional<std::string> HandleKind(HANDLE handle) const;
  bool CloseHandle(HANDLE handle);
  int OpenHandleCount() const { return static_cast<int>(handles_.size()); }
  // A process id that is not one of `running`.
  DWORD NewPid(const std::map<DWORD, std::string>& running);

 private:
  struct Key {
    std::string name;
    std::map<std::string, std::unique_ptr<Key>> subkeys;  // by lower-case name
    struct NamedValue {
      std::string name;  // as first written
      FakeValue value;
    };
    std::map<std::string, NamedValue> values;  // by lower-case name
  };
  struct Entry {
    std::string name;
    bool folder = false;
    DWORD attributes = 0;  // the settable bits only; the folder bit comes from `folder`
    std::string bytes;
    std::map<std::string, std::unique_ptr<Entry>> children;  // by lower-case name
  };
  // Where a path leads: the folder that holds its last component and the entry itself, if any.
  struct Location {
    Entry* folder = nullptr;  // null for a drive root
    Entry* entry = nullptr;
    std::string leaf;
  };
  struct HandleInfo {
    DWORD pid = 0;  // process handles
    bool snapshot = false;
    ProcessList processes;  // snapshots: the list when taken
    std::size_t next = 0;   // snapshots: the next entry to give
  };

  static Key* FindKey(Key& from, std::string_view path);
  static Key* MakeKey(Key& from, std::string_view path);  // nullptr for a path refused
  Key* ResolveKey(HKEY handle);

  static Entry* Child(Entry& folder, std::string_view name);
  static Entry& AddEntry(Entry& folder, std::string_view name, bool isFolder);
  static std::string FirstMatch(Entry& folder, const std::string& pattern);
  DWORD Locate(std::string_view path, Location* out) const;
  DWORD Locate(const rules::WindowsPath& path, std::size_t count, Location* out) const;
  Entry* Find(std::string_view path) const;
  Entry& MakeFolders(std::string_view path);

  HANDLE NewHandle(HandleInfo info);

  Key root_;
  struct OpenKeyInfo {
    Key* key;
    std::string path;
  };
  std::map<HKEY, OpenKeyInfo> keys_;
  std::map<char, std::unique_ptr<Entry>> drives_;  // by upper-case letter
  std::map<HANDLE, HandleInfo> handles_;
  HANDLE nextHandle_;
  DWORD nextPid_;
};

}  // namespace platform::fake
