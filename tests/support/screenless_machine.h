// The emulated machine with the fake window backend: real drives, hive and processes, no display.
#pragma once

#include <string>
#include <vector>

#include "fake_ui.h"
#include "platform/platform.h"
#include "posix_services.h"

namespace zenlo::testing {

// Message boxes are answered by the fake's script (Yes and OK by default); the services must
// outlive this object.
class ScreenlessMachine : public platform::Platform {
 public:
  explicit ScreenlessMachine(platform::posix::Services& services) : services_(services) {}

  platform::Registry& registry() override { return services_.registry(); }
  platform::SysInfo& sysinfo() override { return services_.sysinfo(); }
  platform::Files& files() override { return services_.files(); }
  platform::Processes& processes() override { return services_.processes(); }
  platform::ui::Backend& ui() override { return screen_; }
  platform::fake::FakeUi& screen() { return screen_; }

  std::vector<std::string> screenLog;  // the boxes shown and event passes, one line each

 private:
  platform::posix::Services& services_;
  platform::fake::FakeUi screen_{screenLog};
};

}  // namespace zenlo::testing
