// How much CPU the launcher's wait for an outside program costs, on the real window backend.
//
// Starts the data-access installer stand-in for a given time and waits for it exactly as the
// launcher does (process watch, then pending events), then prints wall time, CPU time and their
// ratio. Run under a display (scripts/with-xvfb) with a scratch ZENLO_MACHINE.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProcessWatch.h"
#include "StartProgram.h"
#include "platform/error.h"
#include "platform/platform.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOWS-PATH-OF-STANDIN-MDAC MILLISECONDS\n", argv[0]);
    return 2;
  }
  setenv("ZENLO_STANDIN_DELAY_MS", argv[2], 1);
  try {
    auto platform = platform::OpenHostPlatform(1, argv);
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto pid =
        zenlo::StartProgram(platform->processes(), zenlo::CommandLine(argv[1]), platform::kSwHide);
    long polls = 0;
    while (zenlo::IsProcessRunning(platform->sysinfo(), platform->processes(), pid)) {
      platform->ui().ProcessPendingEvents();
      ++polls;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("wait %.2f s wall, %.3f s CPU (%.2f%%), %ld polls\n", wall, cpu, 100.0 * cpu / wall,
                polls);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
