// Registry module: self-contained operations on one key each, failures kept in LastRegResult.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"

namespace zenlo {

// Each operation opens or creates its key, does one thing and closes the key again, so no
// handle outlives it. Nothing raises or returns a status: the code of the most recent registry
// call is kept in LastRegResult(). One instance per program.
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
  platform::LONG Record(platform::LONG result) { return lastRegResult_ = result; }

  platform::Registry& registry_;
  platform::LONG lastRegResult_ = 0;
};

}  // namespace zenlo
