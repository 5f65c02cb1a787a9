// Wall, CPU and wanted CPU time of a piece of a program: the monotonic clock, getrusage and the
// scheduler's statistics of the thread.
#include "cpu_time.h"

#include <sys/resource.h>

#include <chrono>
#include <fstream>

namespace zenlo::testing {

namespace {

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// schedstat holds nanoseconds on the CPU, nanoseconds waiting for it, and time slices.
std::optional<double> DemandSeconds() {
  std::ifstream stats("/proc/thread-self/schedstat");
  unsigned long long running = 0, waiting = 0;
  if (!(stats >> running >> waiting)) return std::nullopt;
  return (running + waiting) / 1e9;
}

}  // namespace

Cost MeasureCost(const std::function<void()>& body) {
  const double cpuBefore = CpuSeconds();
  const std::optional<double> demandBefore = DemandSeconds();
  const auto started = std::chrono::steady_clock::now();
  body();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
  Cost cost{wall.count(), CpuSeconds() - cpuBefore, std::nullopt};
  const std::optional<double> demandAfter = DemandSeconds();
  if (demandBefore && demandAfter) cost.demandSeconds = *demandAfter - *demandBefore;
  return cost;
}

}  // namespace zenlo::testing
