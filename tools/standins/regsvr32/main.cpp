// Stand-in of regsvr32: records the registration of each file it is given in the hive.
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/error.h"
#include "posix_platform.h"

namespace {

// Each registered file becomes one value under this HKEY_LOCAL_MACHINE key, named by the file as
// given and holding the text "registered".
constexpr char kRegistrationsKey[] = "SOFTWARE\\Stand-ins\\regsvr32";
constexpr char kRegistered[] = "registered";
constexpr int kExitFileMissing = 3;

bool IsSwitch(const std::string& argument) {
  return !argument.empty() && (argument[0] == '/' || argument[0] == '-');
}

// Returns false when the key cannot be created or the value cannot be set. The length passed is
// sizeof kRegistered - 1, which is 10 bytes, so the terminating null is not stored.
bool RecordRegistration(platform::Registry& registry, const std::string& file) {
  platform::HKEY key = 0;
  if (registry.RegCreateKeyA(platform::kHkeyLocalMachine, kRegistrationsKey, &key)) return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(kRegistered);
  const platform::LONG result =
      registry.RegSetValueExA(key, file, platform::kRegSz, data, sizeof kRegistered - 1);
  registry.RegCloseKey(key);
  return result == 0;
}

// Exit codes are 2 when no file is named, kExitFileMissing (3) when a file cannot be found, and 1
// when the registry refuses.
int Run(int argc, char** argv) {
  platform::posix::Options options;
  options.hostArguments.assign(argv + 1, argv + argc);
  const auto services = platform::posix::OpenPlatform(options);
  std::vector<std::string> files;
  // Switches such as /s or /u are dropped without effect, so "/u a.dll" still registers a.dll.
  for (std::string& argument : platform::SplitArguments(services->processes().ArgumentText())) {
    if (!IsSwitch(argument)) files.push_back(std::move(argument));
  }
  if (files.empty()) {
    std::cerr << "regsvr32: usage: regsvr32 [/s] FILE...\n";
    return 2;
  }
  // All or nothing: a missing file leaves no registration behind.
  for (const std::string& file : files) {
    platform::DWORD attributes = 0;
    // A directory fails the same way as a missing file.
    if (services->files().GetFileAttributesA(file, &attributes) != 0 ||
        (attributes & platform::kFileAttributeDirectory)) {
      std::cerr << "regsvr32: the module \"" << file << "\" failed to load.\n";
      return kExitFileMissing;
    }
  }
  for (const std::string& file : files) {
    if (!RecordRegistration(services->registry(), file)) {
      std::cerr << "regsvr32: cannot record the registration of \"" << file << "\".\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const platform::Error& error) {
    std::cerr << "regsvr32: " << error.what() << "\n";
    return 1;
  }
}
