// A window backend that shows nothing, for the model's tests without a screen.
#pragma once

#include <string>

#include "platform/ui.h"

namespace zenlo::testing {

class NullBackend : public platform::ui::Backend {
 public:
  int MessageBoxA(const std::string&, const std::string&, unsigned) override {
    return platform::ui::kIdOk;
  }
  void ProcessPendingEvents() override {}
  void ProcessPendingEventsNoWait() override {}
  void ShowWindow(platform::ui::Window&) override {}
  void CloseWindow(platform::ui::Window&) override {}
  void Run() override {}
};

}  // namespace zenlo::testing
