// The wizard window: start-switch gate, four pages, navigation, Help, Cancel and Finish.
#pragma once

#include <exception>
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
  // A failure that ended an event handler closes the window; the program's top level rethrows
  // it here so that it becomes the error report.
  void RethrowFailure() const;

 private:
  platform::ui::Control& Ctl(const char* name) { return window_[name]; }
  platform::ui::Control& Page(int index);
  // Event handlers run through this, since the toolkit that calls them cannot carry exceptions:
  // a failure closes the window and waits for RethrowFailure. While the installation runs, the
  // failure is passed on to the installation's event processing instead.
  std::function<void()> Guarded(void (FrmMain::*handler)());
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
  std::exception_ptr failure_;
};

// The program's body: the gate, the window and its event loop. Returns the exit status
// (kExitNormal after Finish, kExitDeclined after Cancel or the close box, kExitGate).
int RunWizard(platform::Platform& platform);

}  // namespace zenlo
