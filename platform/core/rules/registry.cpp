// Key paths and query buffers of the registry.
#include "rules/registry.h"

#include <algorithm>

namespace platform::rules {

// Levels are string_views into `path`, so they stay valid only as long as the caller's text does.
DWORD SplitKeyPath(std::string_view path, std::vector<std::string_view>* levels) {
  if (!path.empty() && path.front() == '\\') return kErrorBadPathname;
  std::vector<std::string_view> found;
  std::size_t start = 0;
  // The loop runs while start <= size so that a last level with no separator after it is still
  // taken. For example, "a\\b\" yields "a" and "b", and an empty path yields no levels at all,
  // which names the starting key itself.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) found.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  *levels = std::move(found);
  return kErrorSuccess;
}

LONG QueryValue(const std::function<DWORD(StoredValue*)>& find, DWORD* type, std::uint8_t* data,
                DWORD* cbData) {
  if (data && !cbData) return kErrorInvalidParameter;
  StoredValue value;
  // When `find` fails, its code is returned and none of type, data and cbData is touched.
  if (const DWORD code = find(&value)) return static_cast<LONG>(code);
  const auto size = static_cast<DWORD>(value.bytes.size());
  if (data && *cbData < size) {
    *cbData = size;
    return kErrorMoreData;
  }
  if (data) std::copy(value.bytes.begin(), value.bytes.end(), data);
  // With data null but cbData given, this is a size query: *cbData gets the value's size and the
  // call succeeds.
  if (cbData) *cbData = size;
  if (type) *type = value.type;
  return kErrorSuccess;
}

}  // namespace platform::rules
