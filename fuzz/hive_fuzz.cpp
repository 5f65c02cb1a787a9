// Fuzz target: whatever key, name, type and bytes are written, the hive gives them back exactly.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "hive.h"
#include "platform/registry.h"

namespace {

using platform::posix::Hive;

Hive& TheHive() {
  static Hive hive(std::filesystem::temp_directory_path() /
                   ("zenlo-hive-fuzz-" + std::to_string(::getpid()) + ".db"));
  return hive;
}

}  // namespace

// Input: one byte of type, the key path up to the first NUL, the value name up to the next,
// the rest the value's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t keyEnd = input.find('\0');
  if (keyEnd == std::string_view::npos) return 0;
  const std::size_t nameEnd = input.find('\0', keyEnd + 1);
  if (nameEnd == std::string_view::npos) return 0;
  const std::string_view path = input.substr(0, keyEnd);
  const std::string_view name = input.substr(keyEnd + 1, nameEnd - keyEnd - 1);
  const std::string_view bytes = input.substr(nameEnd + 1);
  const platform::DWORD type = data[0];

  Hive& hive = TheHive();
  platform::posix::KeyId key = 0;
  if (hive.CreateKey(Hive::kRoot, path, &key) != 0) {
    if (!path.empty() && path.front() == '\\') return 0;  // refused as the registry does
    std::abort();
  }
  platform::posix::KeyId again = 0;
  if (hive.OpenKey(Hive::kRoot, path, &again) != 0 || again != key) std::abort();
  if (hive.SetValue(key, name, type, bytes) != 0) std::abort();
  platform::posix::HiveValue value;
  if (hive.QueryValue(key, name, &value) != 0) std::abort();
  if (value.type != type || value.bytes != bytes) std::abort();
  if (hive.DeleteValue(key, name) != 0) std::abort();
  if (hive.QueryValue(key, name, &value) != platform::kErrorFileNotFound) std::abort();
  if (key != Hive::kRoot && hive.DeleteKey(key) != 0) std::abort();
  return 0;
}
