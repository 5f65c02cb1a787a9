// A fake machine with a medium on D:, the wizard's window and a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FrmMainLayout.h"
#include "Installation.h"
#include "WizardProgress.h"
#include "fake_platform.h"
#include "platform/error.h"

namespace zenlo::enginetest {

using platform::fake::FakePlatform;
namespace ui = platform::ui;

// Notes every change of a control's state as one line in the fake's call record, so that the
// progress shown and the platform calls made can be checked as one ordered table.
class RecordingPeer : public ui::Peer {
 public:
  RecordingPeer(ui::Control& control, std::vector<std::string>& log)
      : control_(control), log_(log), state_(Snapshot(control)) {}

  void Sync() override {
    const State now = Snapshot(control_);
    const std::string& name = control_.name();
    if (now.enabled != state_.enabled)
      log_.push_back((now.enabled ? "enable " : "disable ") + name);
    if (now.visible != state_.visible) log_.push_back((now.visible ? "show " : "hide ") + name);
    if (now.text != state_.text) log_.push_back("label " + now.text);
    if (now.value != state_.value) log_.push_back("value " + std::to_string(now.value));
    if (now.max != state_.max) log_.push_back("max " + std::to_string(now.max));
    state_ = now;
  }

 private:
  struct State {
    bool enabled, visible;
    std::string text;
    int value, max;
  };
  static State Snapshot(const ui::Control& c) {
    return {c.enabled(), c.visible(), c.text(), c.value(), c.max()};
  }

  ui::Control& control_;
  std::vector<std::string>& log_;
  State state_;
};

// The database server installer as the sequence sees it: after some event passes it lays out
// the server (the marker folder last) and ends; either can be put off for good.
struct InstallerPlay {
  static constexpr int kNever = -1;
  int layOutAfterPasses = 0;  // 0: while being started
  int endAfterPasses = 0;     // counted from the start, like layOutAfterPasses
};

// One machine ready for a run: the medium on D:, SetupOnce armed, the installer played by the
// fake's start and event hooks. Not movable: the hooks hold its address.
class EngineScene {
 public:
  EngineScene() {
    machine.AddDrive('D');
    machine.PutFolder("C:\\WINDOWS\\system32");
    machine.PutValue(kRunKey, "SetupOnce", platform::kRegSz, "D:\\Zenlo Server.exe /S:R7KP25HW41");
    machine.PutFile("D:\\DBServer\\setup.exe", "installer");
    machine.PutFile("D:\\tools\\PostInstall.exe", "post-installation");
    for (const char* driver : {"myodbc3.dl_", "myodbc3.li_", "myodbc3d.dl_"}) {
      machine.PutFile(std::string("D:\\Support\\") + driver, std::string("driver ") + driver);
    }
    machine.PutFolder("D:\\Source");
    window[control::kCmdBack].SetEnabled(true);  // as on the last page, where Finish is pressed
    machine.fakeUi().onProcessEvents = [this] { OnEventPass(); };
    machine.onStart = [this](const FakePlatform::Started& started) { OnStart(started); };
  }

  // Runs the whole sequence; the clock moves one second per event pass.
  void Install() {
    InstallationOptions options;
    options.now = [this] { return now; };
    Installation(machine, progress, settings, registry, options).RunInstallation();
  }

  // Records state changes of the progress controls and the buttons into machine.calls.
  void RecordControls() {
    for (const char* name :
         {control::kCmdBack, control::kCmdHelp, control::kCmdNext, control::kCmdCancel,
          control::kFraInstallProgress, control::kLblInstallProgress, control::kPr}) {
      window[name].AttachPeer(std::make_unique<RecordingPeer>(window[name], machine.calls));
    }
  }

  std::string Drive() const { return settings.installDrive; }

  // What the installer leaves under the install drive, the marker folder last.
  void LayOutServer() {
    machine.PutFile(Drive() + "\\mysql\\bin\\winmysqladmin.exe", "administration tool");
    machine.PutFolder(Drive() + "\\mysql\\data");
    machine.PutFolder(Drive() + "\\mysql\\Scripts");
  }

  // The lines of machine.calls that start with one of the prefixes, in order.
  std::vector<std::string> Lines(std::initializer_list<std::string_view> prefixes) const {
    std::vector<std::string> lines;
    for (const std::string& line : machine.calls) {
      for (std::string_view prefix : prefixes) {
        if (line.starts_with(prefix)) {
          lines.push_back(line);
          break;
        }
      }
    }
    return lines;
  }

  EngineScene(const EngineScene&) = delete;
  EngineScene& operator=(const EngineScene&) = delete;

  FakePlatform machine;
  ModZenlo settings{.windowsFolder = "C:\\WINDOWS\\",
                    .mediaFolder = "D:\\",
                    .databaseInstallerFolder = "D:\\DBServer",
                    .installDrive = "C:"};
  modRegistry registry{machine.registry()};
  ui::Window window{machine.ui(), FrmMainWindowDef(), FrmMainLayout()};
  WizardProgress progress{window};
  InstallerPlay installer;
  std::chrono::steady_clock::time_point now{};
  int eventPasses = 0;

 private:
  void OnStart(const FakePlatform::Started& started) {
    if (!started.program.ends_with("\\setup.exe")) return;
    installerPid_ = started.pid;
    passesAtStart_ = eventPasses;
    PlayInstaller();
  }

  void OnEventPass() {
    ++eventPasses;
    now += std::chrono::seconds(1);
    PlayInstaller();
  }

  void PlayInstaller() {
    if (installerPid_ == 0) return;
    const int passes = eventPasses - passesAtStart_;
    if (passes == installer.layOutAfterPasses) LayOutServer();
    if (passes == installer.endAfterPasses) machine.EndProcess(installerPid_);
  }

  platform::DWORD installerPid_ = 0;
  int passesAtStart_ = 0;
};

class InstallationTest : public ::testing::Test, public EngineScene {};

}  // namespace zenlo::enginetest
