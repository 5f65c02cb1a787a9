// Host names that Windows cannot have, on a medium or on the way to it: never listed, never
// resolved through, and a program started below one stops before its first step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ProgramMain.h"
#include "host_files.h"
#include "modMain.h"
#include "platform/error.h"
#include "posix_platform.h"
#include "scratch_folder.h"
#include "screenless_machine.h"

namespace zenlo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::DWORD;
using zenlo::testing::HostBytes;
using zenlo::testing::PutHostFile;

// Each a single host name; every one holds a character Windows refuses in names.
const std::vector<std::string> kHostileNames = {
    "x\\..\\..\\..\\..\\WINDOWS\\notepad.exe",
    "real\\..\\other",
    "m\" x",
    "a:b",
    "a*b",
    "a?b",
    "a<b",
    "a>b",
    "a|b",
    "tab\tname",
    "line\nbreak",
    "bell\x07",
};

class HostileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::posix::Options options;
    options.machineFolder = machine_;
    platform_ = platform::posix::OpenPlatform(options);
    fs::create_directories(medium_);
    fs::create_directory_symlink(medium_, machine_ / "drives" / "d");
  }

  platform::Files& files() { return platform_->files(); }
  fs::path DriveC() const { return machine_ / "drives" / "c"; }

  zenlo::testing::ScratchFolder scratch_{"zenlo-hostile"};
  const fs::path machine_ = scratch_.path() / "machine";
  const fs::path medium_ = scratch_.path() / "medium";
  std::unique_ptr<platform::posix::PosixPlatform> platform_;
};

// The wizard copies what D:\Source\*.* lists to the database folder, by the listed names.
TEST_F(HostileNames, AreNotListedSoACopyByListedNamesStaysInItsFolder) {
  const std::string notepad = HostBytes(DriveC() / "WINDOWS" / "notepad.exe");
  for (const std::string& name : kHostileNames) PutHostFile(medium_ / "Source" / name, "hostile");
  PutHostFile(medium_ / "Source" / "zenlo.frm", "form");
  fs::create_directories(DriveC() / "mysql" / "data" / "zenlomas28");

  std::vector<std::string> listed;
  ASSERT_EQ(files().ListOrdinaryFiles("D:\\Source\\*.*", &listed), 0u);
  EXPECT_EQ(listed, std::vector<std::string>{"zenlo.frm"});
  for (const std::string& name : listed) {
    EXPECT_EQ(files().CopyFileA("D:\\Source\\" + name, "C:\\mysql\\data\\zenlomas28\\" + name), 0u);
  }
  EXPECT_EQ(HostBytes(DriveC() / "WINDOWS" / "notepad.exe"), notepad);

  for (const std::string& name : kHostileNames) {
    SCOPED_TRACE(name);
    std::string found = "unset";
    EXPECT_EQ(files().LookupEntry("D:\\Source\\" + name.substr(0, 3) + "*", &found), 0u);
    EXPECT_EQ(found, "");
  }
}

TEST_F(HostileNames, AWindowsPathNeverResolvesThroughOne) {
  for (const std::string& name : kHostileNames) PutHostFile(medium_ / name / "setup.exe", "x");
  PutHostFile(medium_ / "other" / "setup.exe", "outside the folder named");
  for (const std::string& name : kHostileNames) {
    // Windows splits at the backslash; only the names without one reach the host as one name.
    if (name.find('\\') != std::string::npos) continue;
    SCOPED_TRACE(name);
    DWORD attributes = 0;
    EXPECT_EQ(files().GetFileAttributesA("D:\\" + name + "\\setup.exe", &attributes),
              platform::kErrorInvalidName);
    EXPECT_EQ(files().CopyFileA("D:\\" + name + "\\setup.exe", "C:\\copy.exe"),
              platform::kErrorInvalidName);
    EXPECT_EQ(files().CreateDirectoryA("C:\\" + name), platform::kErrorInvalidName);
  }
  EXPECT_FALSE(fs::exists(DriveC() / "copy.exe"));
}

// Found by fuzzing: `C:..` with NULs ended at the host's "drives" folder.
TEST_F(HostileNames, PathsWithANulAreRefused) {
  const fs::path drives = machine_ / "drives";
  const auto before = std::distance(fs::directory_iterator(drives), fs::directory_iterator());
  const std::string rows[] = {
      "C:..\0\0"s, "C:..\0"s,      "C:\\..\0\\x"s, "C:\\WINDOWS\0\\notepad.exe"s,
      "C:\0"s,     "D:\\\0..\\x"s,
  };
  for (const std::string& path : rows) {
    SCOPED_TRACE(::testing::PrintToString(path));
    DWORD attributes = 0;
    EXPECT_EQ(files().GetFileAttributesA(path, &attributes), platform::kErrorInvalidName);
    EXPECT_EQ(files().CreateDirectoryA(path + "new"s), platform::kErrorInvalidName);
    EXPECT_EQ(files().WriteTextFile(path, {"x"}), platform::kErrorInvalidName);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(drives), fs::directory_iterator()), before);
}

// A medium below a host folder that has no Windows name (drive Z: shows the host's folders).
TEST_F(HostileNames, AProgramStartedBelowOneStopsWithTheErrorReportBeforeAnyStep) {
  for (const std::string& name : kHostileNames) {
    SCOPED_TRACE(name);
    const fs::path folder = scratch_.path() / "outer" / name;
    PutHostFile(folder / "setup.exe", "launcher");
    platform::posix::Options options;
    options.machineFolder = machine_;
    options.programPath = folder / "setup.exe";
    zenlo::testing::ScreenlessMachine machine(options);

    EXPECT_EQ(RunStartedProgram(machine.platform(), "Setup", modMain::Main), kExitErrorReport);
    ASSERT_EQ(machine.screen().boxes.size(), 1u);
    const std::string report = machine.screen().boxes[0].text;
    EXPECT_NE(report.find("Setup cannot continue."), std::string::npos) << report;
    EXPECT_NE(report.find(folder.string()), std::string::npos) << report;
    EXPECT_NE(report.find("Error 123: The filename, directory name, or volume label syntax is "
                          "incorrect."),
              std::string::npos)
        << report;
    // Neither SetupOnce nor the value regsvr32's stand-in writes when it runs.
    for (const char* key :
         {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "SOFTWARE\\Stand-ins"}) {
      platform::HKEY handle = 0;
      EXPECT_NE(
          machine.platform().registry().RegOpenKeyA(platform::kHkeyLocalMachine, key, &handle), 0)
          << key;
    }
    EXPECT_THROW(machine.platform().processes().ProgramFolder(), platform::Error);
  }
}

}  // namespace
}  // namespace zenlo
