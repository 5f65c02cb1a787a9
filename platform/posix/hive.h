// HKEY_LOCAL_MACHINE of the emulated machine: keys and values in one SQLite file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::posix {

using KeyId = std::int64_t;

struct HiveValue {
  std::string name;  // as first written
  DWORD type = 0;
  std::string bytes;  // exactly the bytes given
};

struct HiveKey {
  std::string name;  // as first written
  KeyId id = 0;
};

struct HiveOptions {
  // How long a call waits for another process's transaction. A write holds the lock for
  // milliseconds, so a lock held this long means that program hangs: the call then gives
  // ERROR_REGISTRY_IO_FAILED, which the programs turn into their error report, instead of
  // leaving the person before a window that never answers.
  std::chrono::milliseconds lockWait{60000};
};

// Every call is one transaction, so several processes may use the same file at once; a call
// waits for another's transaction (up to HiveOptions::lockWait) and never answers "busy". Names
// compare with an ASCII case fold and keep their first spelling. Calls return Windows result codes;
// a key deleted by someone else while still in use gives ERROR_KEY_DELETED.
class Hive {
 public:
  static constexpr KeyId kRoot = 1;

  // Opens the hive, creating it when the file does not exist. Throws platform::Error naming
  // the file when it is not a database, fails its integrity check or holds another schema; the
  // file is left exactly as it was.
  explicit Hive(const std::filesystem::path& file, const HiveOptions& options = {});
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  const std::filesystem::path& file() const;

  // `path` is relative to `from`: levels separated by `\`, empty levels skipped; a leading
  // `\` gives ERROR_BAD_PATHNAME. A missing key gives ERROR_FILE_NOT_FOUND.
  DWORD OpenKey(KeyId from, std::string_view path, KeyId* key);
  // As OpenKey, creating every missing level.
  DWORD CreateKey(KeyId from, std::string_view path, KeyId* key);

  DWORD QueryValue(KeyId key, std::string_view name, HiveValue* value);
  DWORD SetValue(KeyId key, std::string_view name, DWORD type, std::string_view bytes);
  DWORD DeleteValue(KeyId key, std::string_view name);

  // Sorted case-insensitively by name.
  DWORD ListSubkeys(KeyId key, std::vector<HiveKey>* subkeys);
  DWORD ListValues(KeyId key, std::vector<HiveValue>* values);
  // The key's path below the root with each level's stored spelling; empty for the root.
  DWORD KeyPath(KeyId key, std::string* path);
  // Deletes a key with all its subkeys and values. The root cannot be deleted
  // (ERROR_ACCESS_DENIED).
  DWORD DeleteKey(KeyId key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::posix
