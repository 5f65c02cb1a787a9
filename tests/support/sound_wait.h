// The check that a wait sleeps between its looks: a sound wait uses well under 1 % of its wall
// time on the CPU, a busy one all of it. The bound of one half only tells the two apart; it is
// no timing.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "cpu_time.h"

namespace zenlo::testing {

// On a loaded machine a busy loop gets only part of the CPU it asks for, so the time it spent
// waiting in the run queue counts too, where the kernel keeps it.
inline void ExpectASoundWait(const std::string& what, const Cost& cost) {
  std::cout << what << ": " << cost.wallSeconds << " s wall, " << cost.cpuSeconds << " s CPU ("
            << 100 * cost.CpuShare() << " %)";
  if (cost.demandSeconds) {
    std::cout << ", on or waiting for the CPU " << *cost.demandSeconds << " s ("
              << 100 * *cost.DemandShare() << " %)";
  }
  std::cout << "\n";
  EXPECT_LT(cost.CpuShare(), 0.5) << what << " spins instead of sleeping";
  if (cost.DemandShare()) {
    EXPECT_LT(*cost.DemandShare(), 0.5) << what << " spins on a busy CPU";
  }
}

}  // namespace zenlo::testing
