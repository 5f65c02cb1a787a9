// The wizard window: start-switch gate, four pages, navigation, Help, Cancel and Finish.
#pragma once

#include <functional>

#include "ModZenlo.h"
#include "modRegistry.h"
#include "platform/platform.h"
#include "platform/ui.h"

namespace zenlo {

class FrmMain {
 public:
  FrmMain(platform::Platform& platform, ModZenlo& settings, modRegistry& registry);
  FrmMain(const FrmMain&) = delete;
  FrmMain& operator=(const FrmMain&) = delete;

  // Checks the start switch, then sets the installation settings and the first page. False
  // when the switch is wrong: the gate message has been shown and nothing else was done.
  bool Load();
  // Shows the window centred, with the focus on CmdNext.
  void Show();

  platform::ui::Window& window() { return window_; }
  int pageIndex() const { return pageIndex_; }
  // True once the Finish action has run to its end.
  bool finished() const { return finished_; }

 private:
  platform::ui::Control& Ctl(const char* name) { return window_[name]; }
  platform::ui::Control& Page(int index);
  // An event handler. A failure leaves through the event processing that delivered the input
  // (the window's loop, or the installation's own event processing, where it stops the
  // installation at that step), with the window still shown.
  std::function<void()> Handler(void (FrmMain::*handler)());
  void ConnectEvents();

  void Next();
  void Back();
  void Cancel();
  void Help();
  void KeyDown(int keyCode);
  bool CloseRequested();
  void DefaultDriveChoice();
  void CustomDriveChoice();
  void LicenseAccepted();
  void LicenseRejected();
  void Finish();

  void ShowPage(int index);
  void ApplyCaptionRule();

  platform::Platform& platform_;
  ModZenlo& settings_;
  modRegistry& registry_;
  platform::ui::Window window_;
  int pageIndex_ = 0;
  bool installing_ = false;
  bool finished_ = false;
};

// The program's body: the gate, the window and its event loop. Returns the exit status
// (kExitNormal after Finish, kExitDeclined after Cancel or the close box, kExitGate, and
// kExitErrorReport after a failure once the window was shown, reported over the window).
int RunWizard(platform::Platform& platform);

}  // namespace zenlo
