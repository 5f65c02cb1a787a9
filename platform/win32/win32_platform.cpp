// Assembling the Windows platform: the four services and the caller's window backend.
#include "win32_platform.h"

#include "assembled_platform.h"
#include "service_parts.h"

namespace platform::win32 {

namespace {

OwnedServices OpenServices(const Options& options) {
  return {MakeRegistry(), MakeFiles(), MakeSysInfo(), MakeProcesses(),
          options.windows ? options.windows(StartupShowCommand()) : nullptr};
}

}  // namespace

std::unique_ptr<Platform> OpenPlatform(const Options& options) {
  return std::make_unique<AssembledPlatform<>>(OpenServices(options));
}

}  // namespace platform::win32
