// The window backend of the Linux build: the model's windows drawn with FLTK.
#pragma once

#include <memory>

#include "platform/process.h"
#include "platform/ui.h"

class Fl_Widget;
class Fl_Window;

namespace platform::posix {

// Draws shown windows with FLTK peers and reports the user's input to the model: key preview
// (every key reaches Window::KeyDown before the focused control), the model's tab order, Enter
// (the model decides which button takes it), Alt with an access key, and the close box. The
// FLTK focus follows the model's; while the model has none, the window keeps the keyboard. An
// exception raised by a handler during an event is rethrown from ProcessPendingEvents(NoWait) or
// Run.
//
// The display is opened when the first window or message box is shown. Without a display a
// window cannot be shown (ShowWindow throws platform::Error) and a message box is written to
// stderr and answered cautiously (Cancel or No where the box has them).
//
// `firstShowCommand` (kSwHide, kSwShowNormal, kSwShowMinimized), how the program's starter asked
// its windows to be shown, applies to the first window the process shows; the later ones are
// shown normally.
//
// StartPreparing() begins, in the background, what the first window needs most time for (the
// fonts' configuration): a program calls it first thing, so that the work overlaps its own
// start-up. The backend's constructor calls it too.
class FltkBackend final : public ui::Backend {
 public:
  static void StartPreparing();

  explicit FltkBackend(int firstShowCommand = kSwShowNormal);
  ~FltkBackend() override;
  FltkBackend(const FltkBackend&) = delete;
  FltkBackend& operator=(const FltkBackend&) = delete;

  int MessageBoxA(const std::string& text, const std::string& title, unsigned flags) override;
  void ProcessPendingEvents() override;
  void ProcessPendingEventsNoWait() override;
  void ShowWindow(ui::Window& window) override;
  void CloseWindow(ui::Window& window) override;
  void Run() override;

  // The FLTK side of a shown window and of its controls, or nullptr (for tests and tools).
  Fl_Window* FlWindowOf(const ui::Window& window) const;
  Fl_Widget* WidgetOf(const ui::Control& control) const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::posix
