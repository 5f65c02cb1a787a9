// The registry calls on advapi32: the layer's key handles are the system's, known by this object.
#include <windows.h>

#include <mutex>
#include <set>

#include "service_parts.h"

// The system's macro names HKEY, which inside namespace platform is the layer's own type.
static const ::HKEY kSystemLocalMachine = HKEY_LOCAL_MACHINE;

namespace platform::win32 {

namespace {

::HKEY ToSystemKey(platform::HKEY key) {
  return key == kHkeyLocalMachine ? kSystemLocalMachine : reinterpret_cast<::HKEY>(key);
}

class Win32Registry final : public Registry {
 public:
  LONG RegCreateKeyA(platform::HKEY root, const std::string& subKey,
                     platform::HKEY* result) override {
    return OpenOrCreate(root, subKey, result, true);
  }

  LONG RegOpenKeyA(platform::HKEY root, const std::string& subKey,
                   platform::HKEY* result) override {
    return OpenOrCreate(root, subKey, result, false);
  }

  LONG RegQueryValueExA(platform::HKEY key, const std::string& valueName, DWORD* type,
                        std::uint8_t* data, DWORD* cbData) override {
    if (!Known(key)) return kErrorInvalidHandle;
    if (data && !cbData) return kErrorInvalidParameter;
    // The type is taken apart so that a failing query leaves the caller's as it was.
    ::DWORD queriedType = 0;
    ::DWORD size = cbData ? *cbData : 0;
    const LONG code = ::RegQueryValueExA(ToSystemKey(key), valueName.c_str(), nullptr, &queriedType,
                                         data, cbData ? &size : nullptr);
    if (cbData && (code == ERROR_SUCCESS || code == ERROR_MORE_DATA)) *cbData = size;
    if (code == ERROR_SUCCESS && type) *type = queriedType;
    return code;
  }

  LONG RegSetValueExA(platform::HKEY key, const std::string& valueName, DWORD type,
                      const std::uint8_t* data, DWORD cbData) override {
    if (!Known(key)) return kErrorInvalidHandle;
    if (!data && cbData > 0) return kErrorInvalidParameter;
    static const BYTE kNothing = 0;
    return ::RegSetValueExA(ToSystemKey(key), valueName.c_str(), 0, type, data ? data : &kNothing,
                            cbData);
  }

  LONG RegDeleteValueA(platform::HKEY key, const std::string& valueName) override {
    if (!Known(key)) return kErrorInvalidHandle;
    return ::RegDeleteValueA(ToSystemKey(key), valueName.c_str());
  }

  LONG RegCloseKey(platform::HKEY key) override {
    if (key == kHkeyLocalMachine) return kErrorSuccess;  // predefined: nothing to release
    {
      std::lock_guard lock(mutex_);
      if (!open_.erase(key)) return kErrorInvalidHandle;
    }
    return ::RegCloseKey(ToSystemKey(key));
  }

 private:
  // Only HKEY_LOCAL_MACHINE and keys opened here are served; a closed handle the system may have
  // handed out again is refused instead of reaching someone else's key.
  bool Known(platform::HKEY key) {
    if (key == kHkeyLocalMachine) return true;
    std::lock_guard lock(mutex_);
    return open_.count(key) != 0;
  }

  LONG OpenOrCreate(platform::HKEY root, const std::string& subKey, platform::HKEY* result,
                    bool create) {
    if (!result) return kErrorInvalidParameter;
    *result = 0;  // a failed open leaves the null handle, which callers rely on
    if (!Known(root)) return kErrorInvalidHandle;
    ::HKEY opened = nullptr;
    const LONG code = create ? ::RegCreateKeyA(ToSystemKey(root), subKey.c_str(), &opened)
                             : ::RegOpenKeyA(ToSystemKey(root), subKey.c_str(), &opened);
    if (code != ERROR_SUCCESS) return code;
    const auto handle = reinterpret_cast<platform::HKEY>(opened);
    std::lock_guard lock(mutex_);
    open_.insert(handle);
    *result = handle;
    return kErrorSuccess;
  }

  std::mutex mutex_;
  std::set<platform::HKEY> open_;
};

}  // namespace

std::unique_ptr<Registry> MakeRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace platform::win32
