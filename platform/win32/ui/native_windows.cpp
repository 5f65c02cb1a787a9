// The host platform's window backend on Windows: the model's windows on native controls.
#include "ui/win32_backend.h"
#include "win32_platform.h"

namespace platform::win32 {

std::unique_ptr<ui::Backend> MakeNativeWindows(int showCommand) {
  return std::make_unique<Win32Backend>(showCommand);
}

}  // namespace platform::win32
