// The emulated Windows machine on Linux as a platform: one folder holds the drives and the
// registry hive; the window backend is the caller's choice.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::posix {

// Creates the window backend of a platform being opened. `showCommand` (kSwHide,
// kSwShowNormal, kSwShowMinimized) is how the program's starter asked its first window to be
// shown.
using WindowBackendFactory = std::function<std::unique_ptr<ui::Backend>(int showCommand)>;

struct Options {
  // Empty: $ZENLO_MACHINE, else $XDG_DATA_HOME/zenlo/machine (~/.local/share/zenlo/machine).
  std::filesystem::path machineFolder;
  // Host path of the running program; empty: /proc/self/exe.
  std::filesystem::path programPath;
  // The running program's host arguments (argv[1..]), used when no Windows command line was
  // handed down by the process that started it.
  std::vector<std::string> hostArguments;
  // Empty for the machine's tools, which show no windows: their ui() throws std::logic_error.
  WindowBackendFactory windows;
};

// The services over one machine and the window backend; valid as long as the object lives.
class PosixPlatform : public Platform {
 public:
  virtual const std::filesystem::path& machineFolder() const = 0;
};

// The machine folder that Options{} would open.
std::filesystem::path DefaultMachineFolder();

// Opens the machine, creating it first when the folder does not exist. Throws platform::Error
// naming hive.db when the hive is damaged; the file is never overwritten.
std::unique_ptr<PosixPlatform> OpenPlatform(const Options& options);

}  // namespace platform::posix
