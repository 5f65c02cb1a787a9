// The emulated machine with the fake window backend: real drives, hive and processes, no display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fake_ui.h"
#include "posix_platform.h"

namespace zenlo::testing {

// Opens the machine of `options` with a FakeUi as its window backend. Message boxes are
// answered by the fake's script (Yes and OK by default).
class ScreenlessMachine {
 public:
  explicit ScreenlessMachine(platform::posix::Options options) {
    options.windows = [this](int) {
      auto screen = std::make_unique<platform::fake::FakeUi>(screenLog);
      screen_ = screen.get();
      return screen;
    };
    platform_ = platform::posix::OpenPlatform(options);
  }

  platform::posix::PosixPlatform& platform() { return *platform_; }
  platform::fake::FakeUi& screen() { return *screen_; }

  std::vector<std::string> screenLog;  // the boxes shown and event passes, one line each

 private:
  platform::fake::FakeUi* screen_ = nullptr;
  std::unique_ptr<platform::posix::PosixPlatform> platform_;
};

}  // namespace zenlo::testing
