// The CPU and the reaction time of the programs' waits, beside the same waits without a pause.
//
// usage: bench_waits launcher|wizard paused|busy MILLISECONDS
//   launcher: waits for the data-access installer stand-in (D:\tools\mdac_typ.exe) to end, as
//             the launcher does; the event is the process's end (the stand-in takes
//             ZENLO_STANDIN_DELAY_MS, which the caller sets to MILLISECONDS).
//   wizard:   waits with the wizard's window shown for C:\mysql\Scripts to appear, as the
//             installation does; the event is the folder's creation, MILLISECONDS after the start.
//   paused:   the wait as built: the launcher's pauses that end with the process, the wizard's
//             event passes that wait up to 50 ms;
//   busy:     each pass processes events without waiting (a loop without a pause, for comparison).
// Prints "cpu_share=<share of one core> delay=<seconds from the event to the loop's end>".
// Run under a display on a scratch machine (ZENLO_MACHINE, or a Wine prefix) whose D: holds the
// medium.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "FrmMainLayout.h"
#include "ProcessWatch.h"
#include "StartProgram.h"
#include "WizardResources.h"
#include "platform/platform.h"
#include "wait_events.h"

namespace {

using zenlo::bench::Clock;
using zenlo::bench::ThreadCpuSeconds;

struct Figures {
  double cpuShare = 0;
  double delay = 0;
};

// Runs `loop` on this thread while `event` runs on another and reports when it happened.
Figures Measure(const std::function<void()>& loop,
                const std::function<Clock::time_point()>& event) {
  Clock::time_point happened;
  std::thread eventThread([&] { happened = event(); });
  const double cpuBefore = ThreadCpuSeconds();
  const auto start = Clock::now();
  loop();
  const auto end = Clock::now();
  const double cpu = ThreadCpuSeconds() - cpuBefore;
  eventThread.join();
  return {cpu / std::chrono::duration<double>(end - start).count(),
          std::chrono::duration<double>(end - happened).count()};
}

Figures LauncherWait(platform::Platform& platform, bool paused) {
  const platform::DWORD pid =
      zenlo::StartProgram(platform.processes(), zenlo::CommandLine("D:\\tools\\mdac_typ.exe"),
                          platform::kSwHide, "Run the data-access installer");
  zenlo::bench::ProcessEnd end(pid);
  return Measure(
      [&] {
        if (paused) return zenlo::WaitUntilProcessEnds(platform, pid);
        while (zenlo::IsProcessRunning(platform.sysinfo(), platform.processes(), pid)) {
          platform.ui().ProcessPendingEventsNoWait();
        }
      },
      [&] { return end.Wait(); });
}

Figures WizardWait(platform::Platform& platform, bool paused, int milliseconds) {
  zenlo::RegisterWizardResources();
  platform::ui::Window window(platform.ui(), zenlo::FrmMainWindowDef(), zenlo::FrmMainLayout());
  window.Show();
  const std::string marker = "C:\\mysql\\Scripts";
  zenlo::bench::RemoveMarkerFolder();  // an earlier installation's
  const Figures figures = Measure(
      [&] {
        for (std::string name; name.empty();) {
          platform.files().LookupEntry(marker, &name);
          if (!name.empty()) break;
          paused ? platform.ui().ProcessPendingEvents()
                 : platform.ui().ProcessPendingEventsNoWait();
        }
      },
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        zenlo::bench::MakeMarkerFolder();
        return Clock::now();
      });
  zenlo::bench::RemoveMarkerFolder();
  window.Close();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s launcher|wizard paused|busy MILLISECONDS\n", argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const bool paused = std::strcmp(argv[2], "paused") == 0;
  const int milliseconds = std::atoi(argv[3]);
  try {
    auto platform = platform::OpenHostPlatform(1, argv);
    const Figures figures = which == "launcher" ? LauncherWait(*platform, paused)
                                                : WizardWait(*platform, paused, milliseconds);
    std::printf("cpu_share=%.6f delay=%.6f\n", figures.cpuShare, figures.delay);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_waits: %s\n", error.what());
    return 1;
  }
  return 0;
}
