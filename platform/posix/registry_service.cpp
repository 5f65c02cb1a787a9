// The registry calls over the hive: per-process key handles mapped to hive keys.
#include <map>
#include <mutex>

#include "rules/registry.h"
#include "service_parts.h"

namespace platform::posix {

namespace {

// Key handles map to hive key ids in a table guarded by mutex_. HKEY_LOCAL_MACHINE maps to the
// hive root without a table entry, and the hive itself is called outside that lock.
class PosixRegistry final : public Registry {
 public:
  explicit PosixRegistry(Hive& hive) : hive_(hive) {}

  LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* result) override {
    return OpenOrCreate(root, subKey, result, true);
  }

  LONG RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result) override {
    return OpenOrCreate(root, subKey, result, false);
  }

  LONG RegQueryValueExA(HKEY key, const std::string& valueName, DWORD* type, std::uint8_t* data,
                        DWORD* cbData) override {
    const std::optional<KeyId> id = Lookup(key);
    if (!id) return kErrorInvalidHandle;
    // find hands rules::QueryValue both the hive's result code and the value's type and bytes, and
    // rules::QueryValue fills the caller's type, buffer and size from them.
    const auto find = [&](rules::StoredValue* found) {
      HiveValue value;
      const DWORD code = hive_.QueryValue(*id, valueName, &value);
      *found = {value.type, std::move(value.bytes)};
      return code;
    };
    return rules::QueryValue(find, type, data, cbData);
  }

  LONG RegSetValueExA(HKEY key, const std::string& valueName, DWORD type, const std::uint8_t* data,
                      DWORD cbData) override {
    const std::optional<KeyId> id = Lookup(key);
    if (!id) return kErrorInvalidHandle;
    // A null data pointer with a size of zero stores an empty value.
    if (!data && cbData > 0) return kErrorInvalidParameter;
    const std::string_view bytes(reinterpret_cast<const char*>(data), data ? cbData : 0);
    return static_cast<LONG>(hive_.SetValue(*id, valueName, type, bytes));
  }

  LONG RegDeleteValueA(HKEY key, const std::string& valueName) override {
    const std::optional<KeyId> id = Lookup(key);
    if (!id) return kErrorInvalidHandle;
    return static_cast<LONG>(hive_.DeleteValue(*id, valueName));
  }

  LONG RegCloseKey(HKEY key) override {
    if (key == kHkeyLocalMachine) return kErrorSuccess;  // predefined: nothing to release
    std::lock_guard lock(mutex_);
    return handles_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
  }

 private:
  LONG OpenOrCreate(HKEY root, const std::string& subKey, HKEY* result, bool create) {
    if (!result) return kErrorInvalidParameter;
    *result = 0;  // a failed open leaves the null handle, which callers rely on
    const std::optional<KeyId> from = Lookup(root);
    if (!from) return kErrorInvalidHandle;
    KeyId key = 0;
    // Only the handle table is guarded by mutex_; the hive call runs before the lock is taken.
    const DWORD code =
        create ? hive_.CreateKey(*from, subKey, &key) : hive_.OpenKey(*from, subKey, &key);
    if (code != kErrorSuccess) return static_cast<LONG>(code);
    std::lock_guard lock(mutex_);
    // Handles count up and are not reused soon, so a stale handle does not reach a new key.
    do {
      next_ = next_ >= 0x7fffffffu ? 1 : next_ + 1;
    } while (handles_.count(next_));
    handles_[next_] = key;
    *result = next_;
    return kErrorSuccess;
  }

  std::optional<KeyId> Lookup(HKEY key) {
    // The predefined root resolves without a table entry, so it works before any key is opened and
    // after every close.
    if (key == kHkeyLocalMachine) return Hive::kRoot;
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(key);
    if (found == handles_.end()) return std::nullopt;
    return found->second;
  }

  Hive& hive_;
  std::mutex mutex_;
  std::map<HKEY, KeyId> handles_;
  HKEY next_ = 0;
};

}  // namespace

std::unique_ptr<Registry> MakeRegistry(Hive& hive) { return std::make_unique<PosixRegistry>(hive); }

}  // namespace platform::posix
