// The window backend of the Windows build: the model's windows as native controls.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/process.h"
#include "platform/ui.h"

namespace platform::win32 {

// Draws shown windows with native controls and reports the user's input to the model: key
// preview (every key reaches Window::KeyDown before the focused control), the model's tab
// order, Enter and access keys through the model, the close box through RequestClose. An
// exception raised by a handler during an event is rethrown from ProcessPendingEvents(NoWait)
// or Run. Message boxes are the system's (MessageBoxA), owned by the shown window.
//
// `firstShowCommand` (kSwHide, kSwShowNormal, kSwShowMinimized), the show state of the
// program's start-up information, applies to the first window the process shows; the later
// ones are shown normally.
//
// Windows, controls and GDI objects belong to the thread that created the backend; use it
// from that thread only.
class Win32Backend final : public ui::Backend {
 public:
  explicit Win32Backend(int firstShowCommand = kSwShowNormal);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  int MessageBoxA(const std::string& text, const std::string& title, unsigned flags) override;
  void ProcessPendingEvents() override;
  void ProcessPendingEventsNoWait() override;
  void ShowWindow(ui::Window& window) override;
  void CloseWindow(ui::Window& window) override;
  void Run() override;

  // The native side of a shown window and of its controls, or nullptr (for tests and tools).
  HWND WindowHandle(const ui::Window& window) const;
  HWND ControlHandle(const ui::Control& control) const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The MB_ flags of the model as the system's, and the system's answer as the model's.
UINT NativeMessageBoxFlags(unsigned flags);
int ModelAnswer(int nativeAnswer);

}  // namespace platform::win32
