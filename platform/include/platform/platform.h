// The platform as one object: every service the programs use, and the factory of the host's.
#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"
#include "platform/ui.h"

namespace platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Registry& registry() = 0;
  virtual SysInfo& sysinfo() = 0;
  virtual Files& files() = 0;
  virtual Processes& processes() = 0;
  virtual ui::Backend& ui() = 0;
};

// The platform of the machine the program runs on: the emulated machine on Linux, Win32 on
// Windows. Implemented once per OS; CMake picks the file. Throws Error when the machine cannot
// be opened (a damaged registry hive, for instance).
std::unique_ptr<Platform> OpenHostPlatform(int argc, char** argv);

// The host's windows alone, for reporting that the machine could not be opened.
std::unique_ptr<ui::Backend> OpenHostUi();

}  // namespace platform
