// One whole installation on the real window backend, timed call by call.
//
// Shows the wizard's window on its last page and runs the installation exactly as Finish does,
// in the machine that ZENLO_MACHINE names (drive D: the medium). Prints one line of figures in
// seconds: the whole installation, the database copy loop, the final flush, and the time inside
// the hive, the file copies, the other file calls, the process calls, the waits for outside
// programs and the window. Run under a display (scripts/bench does all of this).
#include <chrono>
#include <cstdio>
#include <string>

#include "FrmMainLayout.h"
#include "Installation.h"
#include "ModZenlo.h"
#include "SystemFolders.h"
#include "WizardProgress.h"
#include "WizardResources.h"
#include "modRegistry.h"
#include "platform/platform.h"
#include "timed_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

int Install(platform::Platform& host) {
  zenlo::bench::TimedPlatform timed(host);
  zenlo::RegisterWizardResources();
  platform::ui::Window window(timed.ui(), zenlo::FrmMainWindowDef(), zenlo::FrmMainLayout());
  for (int page = 0; page < zenlo::kLastPage; ++page) {
    window["FraWizard(" + std::to_string(page) + ")"].SetVisible(false);
  }
  window.Show();
  timed.ui().ProcessPendingEventsNoWait();

  zenlo::ModZenlo settings{zenlo::QueryWindowsFolder(timed.sysinfo()), "D:\\", "D:\\DBServer",
                           "C:"};
  zenlo::modRegistry registry(timed.registry());
  timed.ResetTimes();  // the installation's own figures only
  const auto start = Clock::now();
  zenlo::WizardProgress progress(window);
  zenlo::Installation(timed, progress, settings, registry).RunInstallation();
  const double total = Seconds(Clock::now() - start);

  const zenlo::bench::CallTimes& t = timed.times();
  const double copyLoop =
      t.copyLoopStart && t.copyLoopEnd ? Seconds(*t.copyLoopEnd - *t.copyLoopStart) : 0.0;
  std::printf(
      "total=%.6f copy_loop=%.6f flush=%.6f hive=%.6f copies=%.6f other_files=%.6f "
      "processes=%.6f waits=%.6f window=%.6f boxes=%d\n",
      total, copyLoop, t.flush, t.hive, t.copies, t.otherFiles, t.processes, t.waits, t.window,
      timed.messageBoxes());
  window.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    auto host = platform::OpenHostPlatform(argc, argv);
    return Install(*host);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_install: %s\n", error.what());
    return 1;
  }
}
