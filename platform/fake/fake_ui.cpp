// The scriptable window backend: records boxes and event passes, plays the user from a script.
#include "fake_ui.h"

#include <algorithm>
#include <cstdio>

namespace platform::fake {

int FakeUi::MessageBoxA(const std::string& text, const std::string& title, unsigned flags) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", flags);
  log_.push_back("MessageBoxA(" + title + ", " + hex + ", " + text + ")");
  boxes.push_back({text, title, flags});
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return (flags & 0x0F) == ui::kMbYesNo ? ui::kIdYes : ui::kIdOk;
}

void FakeUi::ProcessPendingEvents() {
  log_.push_back("ProcessPendingEvents()");
  ++processEventsCount;
  if (onProcessEvents) onProcessEvents();
}

void FakeUi::ProcessPendingEventsNoWait() {
  log_.push_back("ProcessPendingEventsNoWait()");
  ++processEventsCount;
  if (onProcessEvents) onProcessEvents();
}

void FakeUi::ShowWindow(ui::Window& window) { shownWindows.push_back(&window); }

void FakeUi::CloseWindow(ui::Window& window) {
  shownWindows.erase(std::remove(shownWindows.begin(), shownWindows.end(), &window),
                     shownWindows.end());
}

void FakeUi::Run() {
  if (!onRun) return;
  while (!shownWindows.empty()) onRun();
}

}  // namespace platform::fake
