// The emulated Windows machine on Linux: one folder holds the drives and the registry hive.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace platform::posix {

struct Options {
  // Empty: $ZENLO_MACHINE, else $XDG_DATA_HOME/zenlo/machine (~/.local/share/zenlo/machine).
  std::filesystem::path machineFolder;
  // Host path of the running program; empty: /proc/self/exe.
  std::filesystem::path programPath;
  // The running program's host arguments (argv[1..]), used when no Windows command line was
  // handed down by the process that started it.
  std::vector<std::string> hostArguments;
};

// The four non-window services over one machine. Valid as long as the object lives.
class Services {
 public:
  virtual ~Services() = default;
  virtual Registry& registry() = 0;
  virtual Files& files() = 0;
  virtual SysInfo& sysinfo() = 0;
  virtual Processes& processes() = 0;
  virtual const std::filesystem::path& machineFolder() const = 0;
};

// The machine folder that Options{} would open.
std::filesystem::path DefaultMachineFolder();

// Opens the machine, creating it first when the folder does not exist. Throws platform::Error
// naming hive.db when the hive is damaged; the file is never overwritten.
std::unique_ptr<Services> OpenServices(const Options& options);

}  // namespace platform::posix
