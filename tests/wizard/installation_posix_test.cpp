// A whole installation into a temporary emulated machine, with the stand-in programs on a medium.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "SystemFolders.h"
#include "answered_boxes.h"
#include "cpu_time.h"
#include "host_files.h"
#include "installation_expected.h"
#include "installation_fixture.h"
#include "posix_platform.h"
#include "scratch_folder.h"
#include "screenless_machine.h"
#include "sound_wait.h"
#include "ui/fltk_backend.h"

namespace zenlo::enginetest {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::DWORD;
using zenlo::testing::HostBytes;
using zenlo::testing::PutHostFile;

// Each test gets its own scratch folder. The emulated machine lives under root_/machine, and a
// host folder serves as the medium, linked in as drive D.
class PosixInstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::posix::Options options;
    options.machineFolder = root_ / "machine";
    machine_ = std::make_unique<zenlo::testing::ScreenlessMachine>(options);
    LayOutMedium();
    fs::create_directory_symlink(medium_, root_ / "machine" / "drives" / "d");
    ::setenv("ZENLO_STANDIN_DELAY_MS", "300", 1);
  }

  void TearDown() override {
    ::unsetenv("ZENLO_STANDIN_DELAY_MS");
    // The machine is released here, before the scratch folder that holds its files is removed.
    machine_.reset();
  }

  void LayOutMedium() {
    medium_ = root_ / "medium";
    fs::create_directories(medium_ / "DBServer");
    fs::create_directories(medium_ / "tools");
    fs::copy_file(STANDIN_DBSERVER_SETUP, medium_ / "DBServer" / "setup.exe");
    fs::copy_file(STANDIN_WINMYSQLADMIN, medium_ / "DBServer" / "standin-winmysqladmin");
    fs::copy_file(STANDIN_POSTINSTALL, medium_ / "tools" / "PostInstall.exe");
    // The source and driver files hold NUL and CR LF bytes. A copy that stopped at a NUL or
    // changed line ends would fail the byte comparisons. Each driver file also holds its own name,
    // so two copies cannot be mistaken for each other.
    for (const auto& [name, bytes] : kSourceFiles) PutHostFile(medium_ / "Source" / name, bytes);
    for (const char* name : {"myodbc3.dl_", "myodbc3.li_", "myodbc3d.dl_"}) {
      PutHostFile(medium_ / "Support" / name, "driver\r\n\0"s + name);
    }
  }

  // Maps a C: path, written with forward slashes, onto the host folder that backs drive C.
  fs::path Host(const std::string& relativeToDriveC) const {
    return root_ / "machine" / "drives" / "c" / relativeToDriveC;
  }

  // The stored type and bytes of a value, read as the hive holds them.
  std::pair<DWORD, std::string> Stored(const std::string& key, const std::string& name) {
    platform::Registry& registry = machine_->platform().registry();
    platform::HKEY handle = 0;
    registry.RegOpenKeyA(platform::kHkeyLocalMachine, key, &handle);
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the size; the second reads that many bytes
    // into the sized string.
    registry.RegQueryValueExA(handle, name, &type, nullptr, &size);
    std::string bytes(size, '\0');
    registry.RegQueryValueExA(handle, name, &type, reinterpret_cast<std::uint8_t*>(bytes.data()),
                              &size);
    registry.RegCloseKey(handle);
    return {type, bytes};
  }

  // The started programs note themselves on their own time; give them a few seconds.
  std::vector<std::string> StandinsLog(size_t lines) {
    const fs::path log = root_ / "machine" / "standins.log";
    std::vector<std::string> read;
    // Up to 100 reads 50 ms apart, about 5 s. Whatever was read is returned even if it has fewer
    // lines than asked. The lines are sorted because the programs write in no fixed order.
    for (int attempt = 0; attempt < 100; ++attempt) {
      read.clear();
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) read.push_back(line);
      if (read.size() >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::sort(read.begin(), read.end());
    return read;
  }

  // The names mix case and use both underscore endings, so the installed names check the
  // DatabaseFileName rule on real files. The `s` literal keeps the NUL inside "form\0bytes".
  const std::vector<std::pair<std::string, std::string>> kSourceFiles = {
      {"ZENLO.fr_", "form\0bytes"s}, {"zenlo.MYI", "index"}, {"zenlo.My_", "rows\r\n"}};
  zenlo::testing::ScratchFolder scratch_{"zenlo-installation"};
  // Runs the installation on the machine with the wizard's last page, installing on C:. Each
  // event pass with nothing to do waits 50 ms, as a real backend's does.
  void RunInstallation(const InstallationOptions& options = {}) {
    platform::Platform& machine = machine_->platform();
    platform::fake::FakeUi& screen = machine_->screen();
    screen.onProcessEvents = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    // The fields are, in order: Windows folder (as the machine reports it), medium folder,
    // installer folder and install drive.
    ModZenlo settings{QueryWindowsFolder(machine.sysinfo()), "D:\\", "D:\\DBServer", "C:"};
    modRegistry registry(machine.registry());
    ui::Window window(screen, FrmMainWindowDef(), FrmMainLayout());
    WizardProgress progress(window);
    Installation(machine, progress, settings, registry, options).RunInstallation();
  }

  const fs::path root_ = scratch_.path();
  fs::path medium_;
  std::unique_ptr<zenlo::testing::ScreenlessMachine> machine_;
};

TEST_F(PosixInstallationTest, InstallsTheServerDatabaseAndDriverIntoTheMachine) {
  // Wall time, CPU time and event passes are printed for inspection only; nothing here asserts on
  // them.
  const auto cost = zenlo::testing::MeasureCost([&] { RunInstallation(); });
  platform::fake::FakeUi& screen = machine_->screen();
  std::cout << "whole installation: " << cost.wallSeconds << " s, CPU of the wizard "
            << cost.cpuSeconds << " s, event passes " << screen.processEventsCount << "\n";

  EXPECT_EQ(HostBytes(Host("WINDOWS/my.ini")), kMyIniOnC);
  EXPECT_EQ(HostBytes(Host("mysql/installer-received-Setup.iss")), kSetupIssOnC);
  EXPECT_FALSE(fs::exists(Host("Setup.iss")));
  EXPECT_TRUE(fs::is_directory(Host("mysql/Scripts")));

  struct Copy {
    fs::path source;
    std::string installed;
  };
  // Database files land in mysql\data\zenlomas28 under their renamed endings, and the driver files
  // land in system32 as .dll and .lib. Each copy must match its source byte for byte.
  for (const Copy& copy : {
           Copy{medium_ / "Source" / "ZENLO.fr_", "mysql/data/zenlomas28/ZENLO.frm"},
           Copy{medium_ / "Source" / "zenlo.MYI", "mysql/data/zenlomas28/zenlo.MYI"},
           Copy{medium_ / "Source" / "zenlo.My_", "mysql/data/zenlomas28/zenlo.Myd"},
           Copy{medium_ / "Support" / "myodbc3.dl_", "WINDOWS/system32/myodbc3.dll"},
           Copy{medium_ / "Support" / "myodbc3.li_", "WINDOWS/system32/myodbc3.lib"},
           Copy{medium_ / "Support" / "myodbc3d.dl_", "WINDOWS/system32/myodbc3d.dll"},
       }) {
    SCOPED_TRACE(copy.installed);
    ASSERT_TRUE(fs::exists(Host(copy.installed)));
    EXPECT_EQ(HostBytes(Host(copy.installed)), HostBytes(copy.source));
  }

  const std::string driverKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver";
  struct Value {
    std::string key, name;
    DWORD type;
    std::string bytes;
  };
  for (const Value& value : {
           Value{kRunKey, "WinmySQLAdmin", platform::kRegSz, "C:\\mysql\\bin\\winmysqladmin.exe"},
           Value{"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers", "MySQL ODBC 3.51 Driver",
                 platform::kRegSz, "Installed"},
           Value{driverKey, "Driver", platform::kRegSz, "C:\\WINDOWS\\system32\\myodbc3.dll"},
           Value{driverKey, "UsageCount", platform::kRegDword, "\x0c\0\0\0"s},
           Value{driverKey, "DSNHelpFile", platform::kRegSz, "C:\\WINDOWS\\system32\\my3dsn.hlp"},
           Value{driverKey, "CPTimeout", platform::kRegSz, "60"},
       }) {
    SCOPED_TRACE(value.name);
    EXPECT_EQ(Stored(value.key, value.name), std::pair(value.type, value.bytes));
  }

  // After sorting, PostInstall must have received the same switch that started the wizard, and
  // winmysqladmin must have received no arguments (nothing after the tab).
  EXPECT_EQ(StandinsLog(2),
            (std::vector<std::string>{"PostInstall.exe\t/S:R7KP25HW41", "winmysqladmin.exe\t"}));
  ASSERT_EQ(screen.boxes.size(), 1u);
  EXPECT_EQ(screen.boxes[0].text, "Installation Completed");
}

// A family the watch does not know: it never sees the installer, which is then waited for by its
// folder alone, however short the time allowed after an installer seen ending.
TEST_F(PosixInstallationTest, AnInstallerTheWatchCannotSeeIsWaitedForByItsFolder) {
  ::setenv("ZENLO_PLATFORM_ID", "0", 1);
  platform::posix::Options options;
  options.machineFolder = root_ / "machine";
  // This machine replaces the one from SetUp on the same folder. The drive D link stays in place
  // because it lives on disk.
  machine_ = std::make_unique<zenlo::testing::ScreenlessMachine>(options);  // reads it now
  ::unsetenv("ZENLO_PLATFORM_ID");
  InstallationOptions wait;
  // With no grace after the installer is seen ending, the run can only succeed by waiting for the
  // server's folder.
  wait.installerGrace = std::chrono::milliseconds(0);

  RunInstallation(wait);

  platform::fake::FakeUi& screen = machine_->screen();

  EXPECT_TRUE(fs::is_directory(Host("mysql/Scripts")));
  EXPECT_FALSE(fs::exists(Host("Setup.iss")));
  ASSERT_EQ(screen.boxes.size(), 1u);
  EXPECT_EQ(screen.boxes[0].text, "Installation Completed");
}

// The medium is read-only, and so were the driver files an older installation copied from it:
// a newer medium replaces them, and leaves them writable for the next one.
TEST_F(PosixInstallationTest, DriverFilesOfAnEarlierInstallationAreReplacedAndLeftWritable) {
  const fs::path systemFolder = Host("WINDOWS/system32");
  // The old driver files and the medium's driver files lose all write permission. A copy that kept
  // the source's read-only mode, or could not overwrite a read-only target, would show up here.
  for (const char* name : {"myodbc3.dll", "myodbc3.lib", "myodbc3d.dll"}) {
    PutHostFile(systemFolder / name, "old driver");
    fs::permissions(systemFolder / name, fs::perms::owner_read | fs::perms::group_read);
  }
  for (const auto& entry : fs::recursive_directory_iterator(medium_ / "Support")) {
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read);
  }
  RunInstallation();

  platform::Platform& machine = machine_->platform();

  struct Copy {
    const char* source;
    const char* installed;
  };
  for (const Copy& copy : {Copy{"myodbc3.dl_", "myodbc3.dll"}, Copy{"myodbc3.li_", "myodbc3.lib"},
                           Copy{"myodbc3d.dl_", "myodbc3d.dll"}}) {
    SCOPED_TRACE(copy.installed);
    EXPECT_EQ(HostBytes(systemFolder / copy.installed),
              HostBytes(medium_ / "Support" / copy.source));
    DWORD attributes = 0;
    // The assertion expects a return of 0 from this call before the attributes are read.
    ASSERT_EQ(machine.files().GetFileAttributesA(
                  std::string("C:\\WINDOWS\\system32\\") + copy.installed, &attributes),
              0u);
    EXPECT_EQ(attributes & platform::kFileAttributeReadOnly, 0u);
  }
}

// The wizard's wait for the server's folder on the real event processing, the installer taking
// 2 s: a wait that sleeps between its looks, never one that spins.
TEST_F(PosixInstallationTest, TheWaitForTheServerSleepsBetweenItsLooks) {
  ::setenv("ZENLO_STANDIN_DELAY_MS", "2000", 1);
  platform::posix::Options options;
  options.machineFolder = root_ / "machine";
  // Message boxes go through the real FLTK backend wrapped in AnsweredBoxes, so the run has a real
  // event loop without waiting on a person.
  options.windows = [](int showCommand) {
    return std::make_unique<zenlo::testing::AnsweredBoxes>(
        std::make_unique<platform::posix::FltkBackend>(showCommand));
  };
  // This opens a second platform on the same machine folder instead of using machine_, so that the
  // installation runs on the real event processing.
  const auto machine = platform::posix::OpenPlatform(options);
  ModZenlo settings{QueryWindowsFolder(machine->sysinfo()), "D:\\", "D:\\DBServer", "C:"};
  modRegistry registry(machine->registry());
  ui::Window window(machine->ui(), FrmMainWindowDef(), FrmMainLayout());
  WizardProgress progress(window);

  const auto cost = zenlo::testing::MeasureCost(
      [&] { Installation(*machine, progress, settings, registry).RunInstallation(); });

  EXPECT_TRUE(fs::is_directory(Host("mysql/Scripts")));
  // At least 2 s of wall time shows the wizard did wait for the slowed installer. ExpectASoundWait
  // then judges the measured cost of that wait.
  EXPECT_GE(cost.wallSeconds, 2.0);
  zenlo::testing::ExpectASoundWait("wizard's wait for the server's folder", cost);
}

TEST_F(PosixInstallationTest, InstallerStandInRefusesOtherArgumentsAndResponseFilesWithoutSzDir) {
  PutHostFile(Host("answers.iss"), "[SdAskDestPath-0]\r\nszDir=C:\\mysql\r\n");
  PutHostFile(Host("other.iss"), "[SdWelcome-0]\r\nszDir=C:\\mysql\r\n");
  struct Row {
    const char* argumentText;
    int status;
  };
  for (const Row& row : {
           Row{"", 2},
           Row{"-s", 2},
           Row{"-s -f1", 2},
           Row{"-f1C:\\answers.iss -s", 2},
           Row{"-s -f1C:\\answers.iss -x", 2},
           Row{"-s -f1C:\\missing.iss", 3},
           Row{"-s -f1C:\\other.iss", 3},
       }) {
    SCOPED_TRACE(row.argumentText);
    const std::string command = "ZENLO_MACHINE='" + (root_ / "machine").string() +
                                "' ZENLO_ARGUMENT_TEXT='" + row.argumentText + "' '" +
                                (medium_ / "DBServer" / "setup.exe").string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), row.status);
  }
  // None of the refused runs may have laid out any of the server.
  EXPECT_FALSE(fs::exists(Host("mysql")));
}

}  // namespace
}  // namespace zenlo::enginetest
