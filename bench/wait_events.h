// What the waits benchmark needs of the system beside the platform layer: the thread's CPU time,
// a process's end seen from outside, and the wizard's marker folder made and removed.
#pragma once

#include <chrono>
#include <cstdint>

namespace zenlo::bench {

using Clock = std::chrono::steady_clock;

// Seconds of CPU this thread has used so far, with what the system spent on its calls where
// another process does that.
double ThreadCpuSeconds();

// Watches one process from outside at no cost while it runs.
class ProcessEnd {
 public:
  explicit ProcessEnd(unsigned long processId);
  ~ProcessEnd();
  ProcessEnd(const ProcessEnd&) = delete;
  ProcessEnd& operator=(const ProcessEnd&) = delete;
  // Blocks until the process has ended and returns when that was seen.
  Clock::time_point Wait();

 private:
  std::intptr_t handle_;
};

// C:\mysql\Scripts of the machine the benchmark runs on, made and removed from outside the
// platform layer, as the database server installer would.
void MakeMarkerFolder();
void RemoveMarkerFolder();

}  // namespace zenlo::bench
