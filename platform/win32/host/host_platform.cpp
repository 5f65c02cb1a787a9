// The host platform on Windows: Win32 itself with native windows, after locking the library
// search to the system folder.
#include "platform/platform.h"
#include "service_parts.h"
#include "trusted_libraries.h"
#include "win32_platform.h"

namespace platform {

std::unique_ptr<Platform> OpenHostPlatform(int /*argc*/, char** /*argv*/) {
  // First of all: nothing below may load a library planted beside the program.
  win32::RestrictLibrarySearchToSystemFolder();
  win32::Options options;
  options.windows = [](int showCommand) { return win32::MakeNativeWindows(showCommand); };
  return win32::OpenPlatform(options);
}

std::unique_ptr<ui::Backend> OpenHostUi() {
  win32::RestrictLibrarySearchToSystemFolder();
  return win32::MakeNativeWindows(win32::StartupShowCommand());
}

}  // namespace platform
