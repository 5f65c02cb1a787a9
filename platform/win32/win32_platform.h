// The real Windows machine as a platform: every service on the Win32 API; the window backend is
// the caller's choice.
#pragma once

#include <functional>
#include <memory>

#include "platform/platform.h"

namespace platform::win32 {

// Creates the window backend of a platform being opened. `showCommand` is how the program's
// starter asked its first window to be shown (the start-up information's show state).
using WindowBackendFactory = std::function<std::unique_ptr<ui::Backend>(int showCommand)>;

struct Options {
  // Empty for programs that show no windows: their ui() throws std::logic_error.
  WindowBackendFactory windows;
};

// The services of the running Windows session. Nothing is opened that could fail: every call
// reports its own Windows result code.
std::unique_ptr<Platform> OpenPlatform(const Options& options);

// The native window backend (platform/win32/ui) of the host platform.
std::unique_ptr<ui::Backend> MakeNativeWindows(int showCommand);

}  // namespace platform::win32
