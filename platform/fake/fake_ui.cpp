// The scriptable window backend: records boxes and event passes, plays the user from a script.
#include "fake_ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::fake {

int FakeUi::MessageBoxA(const std::string& text, const std::string& title, unsigned flags) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", flags);
  log_.push_back("MessageBoxA(" + title + ", " + hex + ", " + text + ")");
  boxes.push_back({text, title, flags, shownWindows.empty() ? nullptr : shownWindows.back()});
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Scripted answers come first for any box type; after that only a Yes/No button set in the low
  // four bits gets IDYES, and every other box gets IDOK.
  return (flags & 0x0F) == ui::kMbYesNo ? ui::kIdYes : ui::kIdOk;
}

void FakeUi::ProcessPendingEvents() { EventPass("ProcessPendingEvents()"); }

void FakeUi::ProcessPendingEventsNoWait() { EventPass("ProcessPendingEventsNoWait()"); }

void FakeUi::EventPass(const char* line) {
  // Checked before logging: with passLimit 3, passes 0 to 2 run and the fourth aborts, so at most
  // passLimit passes are logged.
  CheckPassLimit(processEventsCount, "event passes");
  log_.push_back(line);
  ++processEventsCount;
  // Runs after the count is raised, so the callback sees its own pass counted and may trigger
  // further passes.
  if (onProcessEvents) onProcessEvents();
}

// Aborts rather than throws: a loop that never ends may well swallow an exception, too.
void FakeUi::CheckPassLimit(int passes, const char* what) const {
  if (passes < passLimit) return;
  std::fprintf(stderr, "FakeUi: more than %d %s: a wait that never ends\n", passLimit, what);
  std::abort();
}

void FakeUi::ShowWindow(ui::Window& window) { shownWindows.push_back(&window); }

void FakeUi::CloseWindow(ui::Window& window) {
  // Removes every entry for this window, so a box's owner falls back to the window shown before
  // it.
  shownWindows.erase(std::remove(shownWindows.begin(), shownWindows.end(), &window),
                     shownWindows.end());
}

void FakeUi::Run() {
  // Without onRun this returns at once, even while windows are shown.
  if (!onRun) return;
  // The loop ends only when onRun closes every shown window; it aborts at passLimit passes.
  for (int passes = 0; !shownWindows.empty(); ++passes) {
    CheckPassLimit(passes, "passes of Run()");
    onRun();
  }
}

}  // namespace platform::fake
