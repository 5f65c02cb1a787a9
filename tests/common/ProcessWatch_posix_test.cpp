// The process watch on the emulated machine with real processes that end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ProcessWatch.h"
#include "posix_platform.h"
#include "scratch_folder.h"

namespace zenlo {
namespace {

namespace fs = std::filesystem;
using platform::DWORD;

// A generous bound for a process to end once told to; only a hung machine reaches it.
constexpr auto kPatience = std::chrono::seconds(30);

class WatchOnMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::posix::Options options;
    options.machineFolder = root_ / "machine";
    services_ = platform::posix::OpenPlatform(options);
  }
  void TearDown() override { services_.reset(); }

  bool Running(DWORD pid) {
    return IsProcessRunning(services_->sysinfo(), services_->processes(), pid);
  }

  bool EndsWithinPatience(DWORD pid) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Running(pid)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  zenlo::testing::ScratchFolder scratch_{"zenlo-watch"};
  const fs::path root_ = scratch_.path();
  std::unique_ptr<platform::posix::PosixPlatform> services_;
};

// Started through the layer, as the launcher starts the data-access installer: the program runs
// until the test lets it go, so nothing depends on how fast the machine is.
TEST_F(WatchOnMachineTest, ProgramStartedOnTheMachineIsWatchedUntilItEnds) {
  const fs::path release = root_ / "release";
  const fs::path script = root_ / "machine" / "drives" / "c" / "waiter.sh";
  std::ofstream(script) << "#!/bin/sh\nwhile [ ! -e '" << release.string()
                        << "' ]; do sleep 0.02; done\n";
  fs::permissions(script, fs::perms::owner_all);

  DWORD pid = 0;
  ASSERT_EQ(services_->processes().StartProcess("\"C:\\waiter.sh\"", platform::kSwHide, &pid), 0u);
  EXPECT_TRUE(Running(pid));
  EXPECT_TRUE(Running(pid));  // asking again neither ends nor reaps it

  std::ofstream(release).put('\n');
  EXPECT_TRUE(EndsWithinPatience(pid));
  EXPECT_FALSE(Running(pid));
}

// A child that has ended but whose status nobody collected still has its /proc entry.
TEST_F(WatchOnMachineTest, EndedChildIsNotRunningBeforeAndAfterItIsReaped) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[1]);
    char byte;
    (void)!::read(pipeFds[0], &byte, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(pipeFds[0]);
  const auto pid = static_cast<DWORD>(child);
  EXPECT_TRUE(Running(pid));

  ::close(pipeFds[1]);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, child, &info, WEXITED | WNOWAIT), 0);  // ended, not collected
  EXPECT_FALSE(Running(pid));

  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(Running(pid));
}

}  // namespace
}  // namespace zenlo
