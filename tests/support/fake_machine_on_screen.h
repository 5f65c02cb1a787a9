// The fake machine's services with a real window backend, for the wizard's window tests.
#pragma once

#include "fake_platform.h"
#include "platform/platform.h"

namespace zenlo::testing {

template <typename WindowBackend>
class FakeMachineOnScreen : public platform::Platform {
 public:
  platform::Registry& registry() override { return fake.registry(); }
  platform::SysInfo& sysinfo() override { return fake.sysinfo(); }
  platform::Files& files() override { return fake.files(); }
  platform::Processes& processes() override { return fake.processes(); }
  platform::ui::Backend& ui() override { return windows; }

  platform::fake::FakePlatform fake;
  WindowBackend windows;
};

}  // namespace zenlo::testing
