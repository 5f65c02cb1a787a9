// What running a piece of a program costs: wall time, CPU time, and the time it wanted the CPU.
#pragma once

#include <functional>
#include <optional>

namespace zenlo::testing {

struct Cost {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of this process, its children not counted
  // The calling thread's time on the CPU or waiting in the run queue for it: a busy loop fills
  // its wall time with it even on a loaded machine that hands it little CPU. Nothing when the
  // kernel keeps no scheduler statistics.
  std::optional<double> demandSeconds;

  double CpuShare() const { return cpuSeconds / wallSeconds; }
  std::optional<double> DemandShare() const {
    if (!demandSeconds) return std::nullopt;
    return *demandSeconds / wallSeconds;
  }
};

Cost MeasureCost(const std::function<void()>& body);

}  // namespace zenlo::testing
