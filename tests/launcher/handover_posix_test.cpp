// The launcher on an emulated machine with a medium as drive D:, answered in-process: the
// hand-over to the wizard directly, and from SetupOnce after a simulated reboot.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramMain.h"
#include "fake_ui.h"
#include "modMain.h"
#include "modRegistry.h"
#include "posix_platform.h"
#include "scratch_folder.h"
#include "screenless_machine.h"

namespace zenlo {
namespace {

namespace fs = std::filesystem;

const std::string kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kWizardRecord = "Zenlo Server.exe: /S:R7KP25HW41";
const std::string kRegsvr32Record = "regsvr32.exe: /s C:\\WINDOWS\\system32\\RICHTX32.OCX";
// A generous bound for started programs to have run; only a hung machine reaches it.
constexpr auto kPatience = std::chrono::seconds(30);

platform::posix::Options MachineOptions(const fs::path& machine, const fs::path& program = {}) {
  platform::posix::Options options;
  options.machineFolder = machine;
  options.programPath = program;
  return options;
}

void CopyProgram(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all);
}

class HandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = root_ / "machine";
    medium_ = root_ / "medium";
    record_ = root_ / "record.txt";
    ::setenv("ZENLO_MACHINE", machine_.c_str(), 1);
    ::setenv("ZENLO_TEST_RECORD", record_.c_str(), 1);
    ::setenv("ZENLO_STANDIN_DELAY_MS", "200", 1);
    ::unsetenv("ZENLO_MDAC_REBOOT");

    platform::posix::OpenPlatform(MachineOptions(machine_));  // creates the machine
    CopyProgram(RECORDER_EXE, machine_ / "drives" / "c" / "WINDOWS" / "system32" / "regsvr32.exe");
    // setup.exe itself runs in-process below; the file only completes the medium.
    std::ofstream(medium_ / "setup.exe") << "launcher";
    CopyProgram(RECORDER_EXE, medium_ / "Zenlo Server.exe");
    CopyProgram(MDAC_STANDIN_EXE, medium_ / "tools" / "mdac_typ.exe");
    fs::create_directories(medium_ / "Support");
    std::ofstream(medium_ / "Support" / "MSVBVM60.DL_") << "runtime";
    std::ofstream(medium_ / "Support" / "RICHTX32.OC_") << "control";
    fs::create_directory_symlink(medium_, machine_ / "drives" / "d");
  }

  void TearDown() override {
    for (const char* name :
         {"ZENLO_MACHINE", "ZENLO_TEST_RECORD", "ZENLO_STANDIN_DELAY_MS", "ZENLO_MDAC_REBOOT"}) {
      ::unsetenv(name);
    }
  }

  // Runs the launcher's entry procedure in a child, as D:\setup.exe, so that the data-access
  // stand-in's simulated reboot ends that child and not the test. Returns the wait status.
  int RunLauncher() {
    const pid_t child = ::fork();
    if (child == 0) {
      int status = kExitErrorReport;
      try {
        zenlo::testing::ScreenlessMachine machine(MachineOptions(machine_, medium_ / "setup.exe"));
        status = RunGuarded(machine.platform(), "Setup", modMain::Main);
      } catch (...) {
      }
      ::_exit(status);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return status;
  }

  std::string ReadValue(const std::string& key, const std::string& name) {
    const auto services = platform::posix::OpenPlatform(MachineOptions(machine_));
    return modRegistry(services->registry()).ReadRegString(platform::kHkeyLocalMachine, key, name);
  }

  std::string SystemFile(const std::string& name) {
    std::ifstream file(machine_ / "drives" / "c" / "WINDOWS" / "system32" / name);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // The recorded lines, once `count` of them are there (started programs run on their own).
  std::vector<std::string> RecordedLines(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::vector<std::string> lines;
    do {
      lines.clear();
      std::ifstream file(record_);
      for (std::string line; std::getline(file, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return lines;
  }

  zenlo::testing::ScratchFolder scratch_{"zenlo-handover"};
  const fs::path root_ = scratch_.path();
  fs::path machine_, medium_, record_;
};

TEST_F(HandoverTest, StartsTheWizardWithTheSwitchAndDisarmsSetupOnce) {
  const int status = RunLauncher();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitNormal);

  const std::vector<std::string> lines = RecordedLines(2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kRegsvr32Record), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kWizardRecord), 1);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(SystemFile("MSVBVM60.DLL"), "runtime");
  EXPECT_EQ(SystemFile("RICHTX32.OCX"), "control");
  EXPECT_EQ(ReadValue(kRunKey, "SetupOnce"), "");
}

// A read-only medium, and read-only copies an older one left: both runtime files are replaced
// and left writable, so that the next installation can replace them too.
TEST_F(HandoverTest, RuntimeFilesOfAnEarlierInstallationAreReplacedAndLeftWritable) {
  const fs::path system = machine_ / "drives" / "c" / "WINDOWS" / "system32";
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const char* name : {"MSVBVM60.DLL", "RICHTX32.OCX"}) {
    std::ofstream(system / name) << "old";
    fs::permissions(system / name, readOnly);
  }
  for (const char* name : {"MSVBVM60.DL_", "RICHTX32.OC_"}) {
    fs::permissions(medium_ / "Support" / name, readOnly);
  }

  const int status = RunLauncher();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitNormal);
  EXPECT_EQ(SystemFile("MSVBVM60.DLL"), "runtime");
  EXPECT_EQ(SystemFile("RICHTX32.OCX"), "control");
  for (const char* name : {"MSVBVM60.DLL", "RICHTX32.OCX"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(fs::status(system / name).permissions() & fs::perms::owner_write, fs::perms::none);
  }
  RecordedLines(2);  // the started programs are done before the machine goes
}

TEST_F(HandoverTest, RebootDuringTheDataAccessInstallResumesAtTheNextLogon) {
  ::setenv("ZENLO_MDAC_REBOOT", "1", 1);
  const int status = RunLauncher();
  ::unsetenv("ZENLO_MDAC_REBOOT");
  ASSERT_TRUE(WIFSIGNALED(status)) << "the launcher ended by itself with status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(ReadValue(kRunKey, "SetupOnce"), "\"D:\\Zenlo Server.exe\" /S:R7KP25HW41");
  EXPECT_EQ(RecordedLines(1), std::vector<std::string>{kRegsvr32Record});

  const std::string logon = std::string(ZENLO_MACHINE_EXE) + " logon >/dev/null";
  ASSERT_EQ(std::system(logon.c_str()), 0);
  const std::vector<std::string> lines = RecordedLines(2);
  EXPECT_EQ(lines, (std::vector<std::string>{kRegsvr32Record, kWizardRecord}));
}

}  // namespace
}  // namespace zenlo
