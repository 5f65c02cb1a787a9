// The installation engine: the work done on Finish and everything it writes.
#pragma once

#include "ModZenlo.h"
#include "modRegistry.h"
#include "platform/platform.h"

namespace zenlo {

// Runs on the window's thread; reads the installation settings and drives the progress
// controls of the last page (CmdBack, CmdHelp, CmdNext, CmdCancel, FraInstallProgress,
// LblInstallProgress, Pr). A failure outside the steps whose errors are ignored leaves as
// platform::Error.
class Installation {
 public:
  Installation(platform::Platform& platform, platform::ui::Window& window,
               const ModZenlo& settings, modRegistry& registry)
      : platform_(platform), window_(window), settings_(settings), registry_(registry) {}

  void RunInstallation();
  void WriteMyIni();
  void WriteSetupIss();
  void RegisterODBCDriver();

 private:
  platform::Platform& platform_;
  platform::ui::Window& window_;
  const ModZenlo& settings_;
  modRegistry& registry_;
};

}  // namespace zenlo
