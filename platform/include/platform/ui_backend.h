// Window toolkit: the backend that draws the control model, shows message boxes and processes
// pending events.
#pragma once

#include <string>
#include <string_view>

namespace platform::ui {

class Window;

inline constexpr unsigned kMbOk = 0x00;
inline constexpr unsigned kMbYesNo = 0x04;
inline constexpr unsigned kMbIconHand = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The drawing side. A backend never changes the model on its own except through the input
// calls of Window and Control.
class Backend {
 public:
  virtual ~Backend() = default;

  // A modal box with the buttons and icon that the MB_ flags name; returns IDOK, IDYES or IDNO.
  // Callers go through ShowMessage below, which keeps the journal.
  virtual int MessageBoxA(const std::string& text, const std::string& title, unsigned flags) = 0;
  // Handles the events that are waiting; when none is, waits up to 50 ms for one so that
  // polling loops cost no CPU. For loops that wait for something outside the program. A failure
  // that an event handler raises leaves through this call (and through the one below).
  virtual void ProcessPendingEvents() = 0;
  // Handles the events that are waiting (input, repaints) and returns at once when none is.
  // For loops that have work of their own, such as copying files one after another: the window
  // stays responsive without the loop ever waiting for an event. A backend may skip the look
  // when it looked a moment ago (milliseconds), so that a loop of tiny steps costs nothing more.
  virtual void ProcessPendingEventsNoWait() = 0;
  // Creates the peers of a window being shown, and drops them when it closes.
  virtual void ShowWindow(Window& window) = 0;
  virtual void CloseWindow(Window& window) = 0;
  // Processes events until every shown window is closed.
  virtual void Run() = 0;
};

// Shows a message box and notes it in the automation journal.
int ShowMessage(Backend& backend, const std::string& text, const std::string& title,
                unsigned flags);

}  // namespace platform::ui
