// Registry module: every call's code is recorded and the sequence goes on, unless the hive failed.
#include "modRegistry.h"

#include <algorithm>

#include "platform/error.h"

namespace zenlo {

using namespace platform;

namespace {

// Only the local-machine root gets a prefix; any other root leaves the bare path, so "Software\X"
// under kHkeyLocalMachine becomes "HKEY_LOCAL_MACHINE\Software\X" and under another root stays
// "Software\X".
std::string KeyName(HKEY root, const std::string& path) {
  return (root == kHkeyLocalMachine ? "HKEY_LOCAL_MACHINE\\" : "") + path;
}

// The key name, a backslash, then the value name; an empty value name still leaves the trailing
// backslash.
std::string ValueName(HKEY root, const std::string& path, const std::string& name) {
  return KeyName(root, path) + "\\" + name;
}

// Codes that say the hive itself could not keep or give the data: full disk, an I/O failure
// (also a lock another program held past the wait), damage. Going on would leave a value
// missing behind a reported success.
bool IsHiveFailure(LONG code) {
  // The registry calls give a LONG while the disk-full check and the constants are DWORD codes, so
  // the code is reinterpreted before comparing.
  const auto unsignedCode = static_cast<DWORD>(code);
  return IsDiskFull(unsignedCode) || unsignedCode == kErrorRegistryIoFailed ||
         unsignedCode == kErrorRegistryCorrupt;
}

}  // namespace

// The result is stored before the throw decision, so LastRegResult() also holds the code of a call
// that raised; returning it unchanged lets a caller test it inline.
LONG modRegistry::Record(LONG result, const char* operation, const std::string& subject) {
  lastRegResult_ = result;
  if (IsHiveFailure(result)) throw Error(operation, subject, static_cast<DWORD>(result));
  return result;
}

void modRegistry::CreateRegKey(HKEY root, const std::string& path) {
  const std::string subject = KeyName(root, path);
  HKEY key = 0;
  // The close runs even when the create did not succeed, and its code then replaces the create's
  // code in LastRegResult().
  Record(registry_.RegCreateKeyA(root, path, &key), "Create the registry key", subject);
  Record(registry_.RegCloseKey(key), "Create the registry key", subject);
}

std::string modRegistry::ReadRegString(HKEY root, const std::string& path,
                                       const std::string& name) {
  // One step name is shared by every Record call, so an exception names the same operation
  // whichever of the calls failed.
  constexpr char kStep[] = "Read the registry value";
  const std::string subject = ValueName(root, path, name);
  HKEY key = 0;
  Record(registry_.RegOpenKeyA(root, path, &key), kStep, subject);
  DWORD type = 0;
  DWORD size = 0;
  // With no data buffer, the first query asks only for the value's type and its size in bytes.
  Record(registry_.RegQueryValueExA(key, name, &type, nullptr, &size), kStep, subject);
  std::string text;
  // Any type other than REG_SZ skips the second read and gives empty text.
  if (type == kRegSz) {
    std::string buffer(size, ' ');
    DWORD secondType = 0;
    auto* data = reinterpret_cast<std::uint8_t*>(buffer.data());
    // The second query can report a different size than the first, and the text is taken only when
    // it succeeds.
    if (Record(registry_.RegQueryValueExA(key, name, &secondType, data, &size), kStep, subject) ==
        kErrorSuccess) {
      // A terminator, when the value has one, ends the text; without one the whole buffer counts.
      buffer.resize(std::min<std::size_t>(size, buffer.size()));
      // For stored bytes a, b, NUL with size 3 this gives "ab"; a value holding a NUL inside is
      // cut at the first one.
      text = buffer.substr(0, buffer.find('\0'));
    }
  }
  // The close follows a failed open or query too, and it sets the last recorded code.
  Record(registry_.RegCloseKey(key), kStep, subject);
  return text;
}

void modRegistry::WriteValue(HKEY root, const std::string& path, const std::string& name,
                             DWORD type, const std::uint8_t* data, DWORD size) {
  constexpr char kStep[] = "Write the registry value";
  const std::string subject = ValueName(root, path, name);
  HKEY key = 0;
  // Create rather than open, so a missing key is made before the value is set.
  Record(registry_.RegCreateKeyA(root, path, &key), kStep, subject);
  Record(registry_.RegSetValueExA(key, name, type, data, size), kStep, subject);
  Record(registry_.RegCloseKey(key), kStep, subject);
}

void modRegistry::WriteRegString(HKEY root, const std::string& path, const std::string& name,
                                 const std::string& text) {
  // The size is text.size(), so no terminator is stored, and empty text writes zero bytes.
  WriteValue(root, path, name, kRegSz, reinterpret_cast<const std::uint8_t*>(text.data()),
             static_cast<DWORD>(text.size()));
}

void modRegistry::WriteRegDword(HKEY root, const std::string& path, const std::string& name,
                                std::int32_t value) {
  // The bytes go least significant first, whatever the host's order: -2 becomes 0xFFFFFFFE, stored
  // as FE FF FF FF.
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  WriteValue(root, path, name, kRegDword, bytes, sizeof bytes);
}

void modRegistry::DeleteRegValue(HKEY root, const std::string& path, const std::string& name) {
  constexpr char kStep[] = "Delete the registry value";
  const std::string subject = ValueName(root, path, name);
  HKEY key = 0;
  // Opened, never created, so deleting from a missing key does not make the key.
  Record(registry_.RegOpenKeyA(root, path, &key), kStep, subject);
  Record(registry_.RegDeleteValueA(key, name), kStep, subject);
  Record(registry_.RegCloseKey(key), kStep, subject);
}

}  // namespace zenlo
