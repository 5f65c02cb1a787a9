// A window backend that answers its message boxes at once and hands everything else to another,
// so that a program's body runs on the real event processing without anybody at the screen.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/ui.h"

namespace zenlo::testing {

// Yes for Yes/No boxes, OK for the others; the boxes are neither shown nor journalled.
class AnsweredBoxes final : public platform::ui::Backend {
 public:
  explicit AnsweredBoxes(std::unique_ptr<platform::ui::Backend> events)
      : events_(std::move(events)) {}

  int MessageBoxA(const std::string&, const std::string&, unsigned flags) override {
    namespace ui = platform::ui;
    return (flags & 0x0F) == ui::kMbYesNo ? ui::kIdYes : ui::kIdOk;
  }
  void ProcessPendingEvents() override { events_->ProcessPendingEvents(); }
  void ProcessPendingEventsNoWait() override { events_->ProcessPendingEventsNoWait(); }
  void ShowWindow(platform::ui::Window& window) override { events_->ShowWindow(window); }
  void CloseWindow(platform::ui::Window& window) override { events_->CloseWindow(window); }
  void Run() override { events_->Run(); }

 private:
  std::unique_ptr<platform::ui::Backend> events_;
};

}  // namespace zenlo::testing
