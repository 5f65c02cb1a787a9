// The registry's rules that every implementation keeping a registry of its own follows: how a
// key path is split and how a queried value is handed to the caller's buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform::rules {

// The levels of a key path, separated by '\'; doubled and trailing separators are empty levels
// and skipped. kErrorBadPathname for a path that starts with a separator, which Windows refuses.
DWORD SplitKeyPath(std::string_view path, std::vector<std::string_view>* levels);

// A stored value as a query finds it.
struct StoredValue {
  DWORD type = kRegNone;
  std::string bytes;
};

// RegQueryValueExA's buffer rules around `find`, which looks the value up and returns
// kErrorSuccess or its failure code: data without cbData is kErrorInvalidParameter; a buffer
// smaller than the value gets kErrorMoreData with *cbData set to the size needed and is left
// alone; otherwise the bytes are copied and *cbData and *type (each when given) are set.
LONG QueryValue(const std::function<DWORD(StoredValue*)>& find, DWORD* type, std::uint8_t* data,
                DWORD* cbData);

}  // namespace platform::rules
