// The launcher's wait for the data-access installer, on the emulated machine with the real event
// processing: a wait that sleeps between its polls, never one that spins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ProgramMain.h"
#include "answered_boxes.h"
#include "cpu_time.h"
#include "modMain.h"
#include "posix_platform.h"
#include "scratch_folder.h"
#include "sound_wait.h"
#include "ui/fltk_backend.h"

namespace zenlo {
namespace {

namespace fs = std::filesystem;

void PutProgram(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to);
  fs::permissions(to, fs::perms::owner_all);
}

// A program that ends at once, for the wizard the launcher hands over to.
void PutScript(const fs::path& to) {
  fs::create_directories(to.parent_path());
  std::ofstream(to) << "#!/bin/sh\nexit 0\n";
  fs::permissions(to, fs::perms::owner_all);
}

TEST(LauncherWait, SleepsBetweenItsPolls) {
  zenlo::testing::ScratchFolder scratch{"zenlo-launcher-wait"};
  const fs::path medium = scratch.path() / "medium";
  PutProgram(MDAC_STANDIN_EXE, medium / "tools" / "mdac_typ.exe");
  PutScript(medium / "Zenlo Server.exe");
  fs::create_directories(medium / "Support");
  std::ofstream(medium / "Support" / "MSVBVM60.DL_") << "runtime";
  std::ofstream(medium / "Support" / "RICHTX32.OC_") << "control";

  platform::posix::Options options;
  options.machineFolder = scratch.path() / "machine";
  options.programPath = medium / "setup.exe";
  options.windows = [](int showCommand) {
    return std::make_unique<zenlo::testing::AnsweredBoxes>(
        std::make_unique<platform::posix::FltkBackend>(showCommand));
  };
  const auto machine = platform::posix::OpenPlatform(options);
  fs::create_directory_symlink(medium, scratch.path() / "machine" / "drives" / "d");
  ::setenv("ZENLO_STANDIN_DELAY_MS", "2000", 1);  // the data-access installer runs 2 s

  int status = -1;
  const auto cost = zenlo::testing::MeasureCost([&] { status = modMain::Main(*machine); });
  ::unsetenv("ZENLO_STANDIN_DELAY_MS");

  EXPECT_EQ(status, kExitNormal);
  EXPECT_GE(cost.wallSeconds, 2.0);
  zenlo::testing::ExpectASoundWait("launcher's wait for a 2 s program", cost);
}

}  // namespace
}  // namespace zenlo
