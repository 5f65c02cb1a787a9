// Registry module: self-contained operations on one key each, failures kept in LastRegResult.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"

namespace zenlo {

// Each operation opens or creates its key, does one thing and closes the key again, so no
// handle outlives it. Nothing returns a status: the code of the most recent registry call is
// kept in LastRegResult(). A missing key or value, refused access and the like are only
// recorded; a hive that failed (full disk, I/O failure or a lock held past the wait, damage)
// raises platform::Error naming the value, since going on would report success over a value
// that was never written. One instance per program.
class modRegistry {
 public:
  explicit modRegistry(platform::Registry& registry) : registry_(registry) {}

  void CreateRegKey(platform::HKEY root, const std::string& path);
  // Empty text for a missing key or value, a value that is not REG_SZ, or a failed read.
  std::string ReadRegString(platform::HKEY root, const std::string& path, const std::string& name);
  // Stores the text's bytes without a terminator, creating the key when it is missing.
  void WriteRegString(platform::HKEY root, const std::string& path, const std::string& name,
                      const std::string& text);
  void WriteRegDword(platform::HKEY root, const std::string& path, const std::string& name,
                     std::int32_t value);
  // Opens the key without creating it; a missing key or value changes nothing.
  void DeleteRegValue(platform::HKEY root, const std::string& path, const std::string& name);

  platform::LONG LastRegResult() const { return lastRegResult_; }

 private:
  void WriteValue(platform::HKEY root, const std::string& path, const std::string& name,
                  platform::DWORD type, const std::uint8_t* data, platform::DWORD size);
  platform::LONG Record(platform::LONG result, const char* operation, const std::string& subject);

  platform::Registry& registry_;
  platform::LONG lastRegResult_ = 0;
};

}  // namespace zenlo
