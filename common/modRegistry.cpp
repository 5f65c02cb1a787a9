// Registry module: every call's code is recorded and the sequence goes on whatever it was.
#include "modRegistry.h"

#include <algorithm>

namespace zenlo {

using namespace platform;

void modRegistry::CreateRegKey(HKEY root, const std::string& path) {
  HKEY key = 0;
  Record(registry_.RegCreateKeyA(root, path, &key));
  Record(registry_.RegCloseKey(key));
}

std::string modRegistry::ReadRegString(HKEY root, const std::string& path,
                                       const std::string& name) {
  HKEY key = 0;
  Record(registry_.RegOpenKeyA(root, path, &key));
  DWORD type = 0;
  DWORD size = 0;
  Record(registry_.RegQueryValueExA(key, name, &type, nullptr, &size));
  std::string text;
  if (type == kRegSz) {
    std::string buffer(size, ' ');
    DWORD secondType = 0;
    auto* data = reinterpret_cast<std::uint8_t*>(buffer.data());
    if (Record(registry_.RegQueryValueExA(key, name, &secondType, data, &size)) == kErrorSuccess) {
      // A terminator, when the value has one, ends the text; without one the whole buffer counts.
      buffer.resize(std::min<std::size_t>(size, buffer.size()));
      text = buffer.substr(0, buffer.find('\0'));
    }
  }
  Record(registry_.RegCloseKey(key));
  return text;
}

void modRegistry::WriteRegString(HKEY root, const std::string& path, const std::string& name,
                                 const std::string& text) {
  HKEY key = 0;
  Record(registry_.RegCreateKeyA(root, path, &key));
  Record(registry_.RegSetValueExA(key, name, kRegSz,
                                  reinterpret_cast<const std::uint8_t*>(text.data()),
                                  static_cast<DWORD>(text.size())));
  Record(registry_.RegCloseKey(key));
}

void modRegistry::WriteRegDword(HKEY root, const std::string& path, const std::string& name,
                                std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  HKEY key = 0;
  Record(registry_.RegCreateKeyA(root, path, &key));
  Record(registry_.RegSetValueExA(key, name, kRegDword, bytes, sizeof bytes));
  Record(registry_.RegCloseKey(key));
}

void modRegistry::DeleteRegValue(HKEY root, const std::string& path, const std::string& name) {
  HKEY key = 0;
  Record(registry_.RegOpenKeyA(root, path, &key));
  Record(registry_.RegDeleteValueA(key, name));
  Record(registry_.RegCloseKey(key));
}

}  // namespace zenlo
