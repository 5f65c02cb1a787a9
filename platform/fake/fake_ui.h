// The scriptable window backend for tests: no screen, message boxes answered from a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace platform::fake {

class FakeUi : public ui::Backend {
 public:
  // Every message box and event pass is appended to `log` as one line:
  //   "MessageBoxA(<title>, 0x<flags in hex>, <text>)", "ProcessPendingEvents()",
  //   "ProcessPendingEventsNoWait()".
  explicit FakeUi(std::vector<std::string>& log) : log_(log) {}

  int MessageBoxA(const std::string& text, const std::string& title, unsigned flags) override;
  void ProcessPendingEvents() override;
  void ProcessPendingEventsNoWait() override;
  void ShowWindow(ui::Window& window) override;
  void CloseWindow(ui::Window& window) override;
  void Run() override;

  struct Box {
    std::string text;
    std::string title;
    unsigned flags;
    // The window the box belongs to, as the real backends choose it: the shown window the
    // person works in (the last shown that is still open); nullptr when none is.
    const ui::Window* owner;
  };
  std::vector<Box> boxes;  // every box shown, in order
  // Answers for the next boxes, in order; when it runs dry, IDOK for OK boxes and IDYES for
  // Yes/No boxes.
  std::deque<int> answers;
  // Runs on every pass of either kind, so a test can act while the program waits or works.
  std::function<void()> onProcessEvents;
  int processEventsCount = 0;
  // A wait that never ends would run the test until the machine's memory is gone (every pass
  // adds a line to the log): past this many event passes, or this many passes of Run(), the
  // test program stops at once with a message saying so.
  int passLimit = 100000;
  // Run() calls this once per pass until every shown window is closed; without it Run() returns
  // at once. It plays the user.
  std::function<void()> onRun;
  std::vector<ui::Window*> shownWindows;

 private:
  void EventPass(const char* line);
  void CheckPassLimit(int passes, const char* what) const;

  std::vector<std::string>& log_;
};

}  // namespace platform::fake
