// The launcher's sequence on the fake: order of calls, the No answer, medium locations, failures.
#include "modMain.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProgramMain.h"
#include "fake_platform.h"

namespace zenlo {
namespace {

using platform::DWORD;
using platform::fake::FakePlatform;

const std::string kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kConfirmBox =
    "MessageBoxA(Setup, 0x24, This will install Server part Zenlo 2.8. Are you sure to "
    "continue?)";
const std::string kAnnounceBox =
    "MessageBoxA(Setup, 0x40, Setup will install Microsoft Data Access Components Now \r\n\r\n"
    "If it asks to reboot your machine after this install, you should do so.\r\n"
    "Server installation will be continued automatically once the machine is booted again.)";
const std::string kRegsvr32Start =
    "StartProcess(\"C:\\WINDOWS\\system32\\regsvr32\" /s C:\\WINDOWS\\system32\\RICHTX32.OCX, 2)";
const std::string kWizardStart = "StartProcess(\"Zenlo Server.exe\" /S:R7KP25HW41, 1)";

struct MediumOptions {
  std::string programFolder = "D:\\";  // as the platform reports it
  std::string medium = "D:\\";         // where the medium's files lie, ending in "\"
  int pollsUntilInstallerEnds = 2;     // 0: the installer has ended before the first poll;
                                       // -1: it never ends
};

// A machine with drive D:, regsvr32 in the system folder and a complete medium. The data-access
// installer ends during the event pass number `pollsUntilInstallerEnds`.
class Machine {
 public:
  explicit Machine(MediumOptions options = {}) : options_(std::move(options)) {
    fake.AddDrive('D');
    fake.PutFile("C:\\WINDOWS\\system32\\regsvr32.exe", "regsvr32");
    fake.programFolder = options_.programFolder;
    for (const char* file : {"setup.exe", "Zenlo Server.exe", "Support\\MSVBVM60.DL_",
                             "Support\\RICHTX32.OC_", "tools\\mdac_typ.exe"}) {
      fake.PutFile(options_.medium + file, file);
    }
    fake.onStart = [this](const FakePlatform::Started& started) {
      if (!started.program.ends_with("mdac_typ.exe")) return;
      installerPid = started.pid;
      setupOnceWhenInstallerStarted = SetupOnce();
      if (options_.pollsUntilInstallerEnds == 0) fake.EndProcess(started.pid);
    };
    fake.fakeUi().onProcessEvents = [this] {
      if (fake.fakeUi().processEventsCount == options_.pollsUntilInstallerEnds) {
        fake.EndProcess(installerPid);
      }
    };
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The record then holds this run's calls only.
  int Run() {
    fake.calls.clear();
    return RunGuarded(fake, "Setup", modMain::Main);
  }

  std::optional<std::string> SetupOnce() const {
    const auto value = fake.Value(kRunKey, "SetupOnce");
    if (!value) return std::nullopt;
    EXPECT_EQ(value->type, platform::kRegSz);
    return value->bytes;
  }

  bool WizardStarted() const {
    for (const auto& started : fake.started) {
      if (started.program.ends_with("Zenlo Server.exe")) return true;
    }
    return false;
  }

  FakePlatform fake;
  DWORD installerPid = 0;
  std::optional<std::string> setupOnceWhenInstallerStarted;

 private:
  MediumOptions options_;
};

TEST(LauncherTest, RunsTheWholeSequenceInOrder) {
  Machine machine;
  ASSERT_EQ(machine.Run(), kExitNormal);

  // The watch's own calls are checked with the watch; here each poll shows as its version query.
  const std::string installerWait =
      "WaitForExit(" + std::to_string(machine.installerPid) + ", 1000)";
  const std::vector<std::string> expected = {
      kConfirmBox,
      kAnnounceBox,
      "ProgramFolder()",
      "GetSystemDirectoryA()",
      "SetFileAttributesA(C:\\WINDOWS\\system32\\MSVBVM60.DLL, 0x80) -> 2",
      "CopyFileA(D:\\Support\\MSVBVM60.DL_, C:\\WINDOWS\\system32\\MSVBVM60.DLL)",
      "SetFileAttributesA(C:\\WINDOWS\\system32\\MSVBVM60.DLL, 0x80)",
      "ProgramFolder()",
      "GetSystemDirectoryA()",
      "SetFileAttributesA(C:\\WINDOWS\\system32\\RICHTX32.OCX, 0x80) -> 2",
      "CopyFileA(D:\\Support\\RICHTX32.OC_, C:\\WINDOWS\\system32\\RICHTX32.OCX)",
      "SetFileAttributesA(C:\\WINDOWS\\system32\\RICHTX32.OCX, 0x80)",
      "GetSystemDirectoryA()",
      "GetSystemDirectoryA()",
      kRegsvr32Start,
      "ProgramFolder()",
      "RegCreateKeyA(HKLM, " + kRunKey + ")",
      "RegSetValueExA(" + kRunKey + ", SetupOnce, REG_SZ, \"D:\\Zenlo Server.exe\" /S:R7KP25HW41)",
      "RegCloseKey(" + kRunKey + ")",
      "ProgramFolder()",
      "StartProcess(\"D:\\tools\\mdac_typ.exe\", 0)",
      "GetVersionExA()",
      "ProcessPendingEventsNoWait()",
      installerWait,  // running: the pause waits on it
      "GetVersionExA()",
      "ProcessPendingEventsNoWait()",  // the installer ends here
      installerWait,                   // nothing to wait on: the event pass paces the next look
      "ProcessPendingEvents()",
      "GetVersionExA()",
      kWizardStart,
      "RegOpenKeyA(HKLM, " + kRunKey + ")",
      "RegDeleteValueA(" + kRunKey + ", SetupOnce)",
      "RegCloseKey(" + kRunKey + ")",
  };
  EXPECT_EQ(machine.fake.CallsNamed(
                {"MessageBoxA", "ProgramFolder", "GetSystemDirectoryA", "SetFileAttributesA",
                 "CopyFileA", "StartProcess", "RegCreateKeyA", "RegOpenKeyA", "RegSetValueExA",
                 "RegDeleteValueA", "RegCloseKey", "GetVersionExA", "ProcessPendingEvents",
                 "ProcessPendingEventsNoWait", "WaitForExit"}),
            expected);

  const FakePlatform& fake = machine.fake;
  EXPECT_EQ(fake.FileBytes("C:\\WINDOWS\\system32\\MSVBVM60.DLL"), "Support\\MSVBVM60.DL_");
  EXPECT_EQ(fake.FileBytes("C:\\WINDOWS\\system32\\RICHTX32.OCX"), "Support\\RICHTX32.OC_");
  ASSERT_EQ(fake.started.size(), 3u);
  EXPECT_EQ(fake.started[0].argumentText, "/s C:\\WINDOWS\\system32\\RICHTX32.OCX");
  EXPECT_EQ(fake.started[2].program, "D:\\Zenlo Server.exe");
  EXPECT_EQ(fake.started[2].argumentText, "/S:R7KP25HW41");
  EXPECT_EQ(machine.SetupOnce(), std::nullopt);
  EXPECT_EQ(fake.OpenHandleCount(), 0);
  EXPECT_EQ(fake.OpenKeyCount(), 0);
}

// Only Yes goes on: No, Cancel (Esc or the close command), a box that could not be shown (0)
// and any other answer end the launcher before it touches anything.
TEST(LauncherTest, EveryAnswerButYesTouchesNothing) {
  struct Row {
    const char* name;
    int answer;
  };
  const Row rows[] = {{"No", platform::ui::kIdNo},
                      {"Cancel", platform::ui::kIdCancel},
                      {"box not shown", 0},
                      {"OK", platform::ui::kIdOk}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Machine machine;
    machine.fake.fakeUi().answers = {row.answer};

    EXPECT_EQ(machine.Run(), kExitDeclined);
    EXPECT_EQ(machine.fake.calls, std::vector<std::string>{kConfirmBox});
    EXPECT_FALSE(machine.fake.KeyExists(kRunKey));
    EXPECT_TRUE(machine.fake.started.empty());
  }
}

TEST(LauncherTest, InstallerThatEndsAtOnceIsPolledOnce) {
  Machine machine({.pollsUntilInstallerEnds = 0});

  ASSERT_EQ(machine.Run(), kExitNormal);
  EXPECT_EQ(machine.fake.fakeUi().processEventsCount, 0);
  EXPECT_EQ(
      machine.fake.CallsNamed({"StartProcess", "GetVersionExA"}),
      (std::vector<std::string>{kRegsvr32Start, "StartProcess(\"D:\\tools\\mdac_typ.exe\", 0)",
                                "GetVersionExA()", kWizardStart}));
}

// Right after its start the installer opens but its modules cannot be read yet: the first poll
// must not take that for its end.
TEST(LauncherTest, InstallerWhoseModulesCannotBeReadYetIsWaitedFor) {
  Machine machine({.pollsUntilInstallerEnds = 1});
  const auto play = machine.fake.onStart;
  machine.fake.onStart = [&](const FakePlatform::Started& started) {
    play(started);
    if (started.program.ends_with("mdac_typ.exe")) machine.fake.loadingModules = {started.pid};
  };

  ASSERT_EQ(machine.Run(), kExitNormal);
  EXPECT_EQ(machine.fake.fakeUi().processEventsCount, 2);  // the pass it ends in, and one after
  EXPECT_EQ(machine.fake.CallsNamed({"ProcessPendingEvents", "StartProcess"}).back(), kWizardStart);
}

// A wait that never ends stops the test program at once instead of filling the memory.
TEST(LauncherDeathTest, InstallerThatNeverEndsStopsTheTestAtTheFakesPassLimit) {
  EXPECT_DEATH(
      {
        Machine machine({.pollsUntilInstallerEnds = -1});
        machine.fake.fakeUi().passLimit = 1000;
        machine.Run();
      },
      "more than 1000 event passes: a wait that never ends");
}

// Where the medium lies decides every path; quoting keeps blanks from picking another program.
TEST(LauncherTest, FormsEveryPathFromTheMediaFolder) {
  struct Row {
    std::string programFolder, medium, setupOnce;
  };
  const Row rows[] = {
      {"D:\\", "D:\\", "\"D:\\Zenlo Server.exe\" /S:R7KP25HW41"},
      {"D:\\Zenlo Media", "D:\\Zenlo Media\\",
       "\"D:\\Zenlo Media\\Zenlo Server.exe\" /S:R7KP25HW41"},
      {"D:\\Zenlo Media\\", "D:\\Zenlo Media\\",
       "\"D:\\Zenlo Media\\Zenlo Server.exe\" /S:R7KP25HW41"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.programFolder);
    Machine machine({.programFolder = row.programFolder, .medium = row.medium});
    FakePlatform& fake = machine.fake;
    // Programs that an unquoted line with blanks would start instead.
    fake.PutFile("D:\\Zenlo.exe", "planted");
    fake.PutFile("C:\\WINDOWS\\system32\\Zenlo.exe", "planted");

    ASSERT_EQ(machine.Run(), kExitNormal);
    EXPECT_EQ(fake.CallsNamed({"CopyFileA"}),
              (std::vector<std::string>{
                  "CopyFileA(" + row.medium +
                      "Support\\MSVBVM60.DL_, C:\\WINDOWS\\system32\\MSVBVM60.DLL)",
                  "CopyFileA(" + row.medium +
                      "Support\\RICHTX32.OC_, C:\\WINDOWS\\system32\\RICHTX32.OCX)"}));
    ASSERT_TRUE(machine.setupOnceWhenInstallerStarted);
    EXPECT_EQ(machine.setupOnceWhenInstallerStarted, row.setupOnce);
    ASSERT_EQ(fake.started.size(), 3u);
    EXPECT_EQ(fake.started[1].commandLine, "\"" + row.medium + "tools\\mdac_typ.exe\"");
    EXPECT_EQ(fake.started[1].program, row.medium + "tools\\mdac_typ.exe");
    EXPECT_EQ(fake.started[2].program, row.medium + "Zenlo Server.exe");
    EXPECT_EQ(fake.started[2].argumentText, "/S:R7KP25HW41");
  }
}

// The medium is read-only, and so are the copies an older medium left: each copy replaces them
// and leaves normal attributes. Whatever fails, only that copy is skipped, without a word.
TEST(LauncherTest, CopiesReplaceEarlierFilesAndFailuresAreSkippedEachByItself) {
  using platform::kFileAttributeNormal;
  constexpr DWORD kReadOnly = platform::kFileAttributeReadOnly | platform::kFileAttributeArchive;
  const std::string msvbvm60 = "C:\\WINDOWS\\system32\\MSVBVM60.DLL";
  const std::string richtx32 = "C:\\WINDOWS\\system32\\RICHTX32.OCX";
  const auto readOnlyEarlierCopies = [=](FakePlatform& fake) {
    for (const char* file : {"Support\\MSVBVM60.DL_", "Support\\RICHTX32.OC_"}) {
      fake.PutFile(std::string("D:\\") + file, file, kReadOnly);
    }
    fake.PutFile(msvbvm60, "old runtime", kReadOnly);
    fake.PutFile(richtx32, "old control", kReadOnly);
  };
  struct Row {
    std::string name;
    std::function<void(FakePlatform&)> arrange;
    std::optional<std::string> msvbvm60, richtx32;  // the system folder's files afterwards
    DWORD attributes;                               // of those files that are there
  };
  const Row rows[] = {
      {"read-only copies of an earlier installation", readOnlyEarlierCopies,
       "Support\\MSVBVM60.DL_", "Support\\RICHTX32.OC_", kFileAttributeNormal},
      {"earlier copies that cannot be made writable",
       [=](FakePlatform& fake) {
         readOnlyEarlierCopies(fake);
         fake.FailCall("SetFileAttributesA", platform::kErrorAccessDenied);
       },
       "old runtime", "old control", kReadOnly},
      {"support files missing",
       [](FakePlatform& fake) {
         fake.DeleteFileA("D:\\Support\\MSVBVM60.DL_");
         fake.DeleteFileA("D:\\Support\\RICHTX32.OC_");
       },
       std::nullopt, std::nullopt, kFileAttributeNormal},
      {"destinations in use",
       [&](FakePlatform& fake) {
         fake.PutFile(msvbvm60, "old runtime");
         fake.PutFile(richtx32, "old control");
         fake.FailCall("CopyFileA", 32);  // ERROR_SHARING_VIOLATION
       },
       "old runtime", "old control", kFileAttributeNormal},
      {"only the first copy fails",
       [](FakePlatform& fake) {
         fake.FailCall("CopyFileA", platform::kErrorAccessDenied, "D:\\Support\\MSVBVM60.DL_");
       },
       std::nullopt, "Support\\RICHTX32.OC_", kFileAttributeNormal},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Machine machine;
    row.arrange(machine.fake);

    EXPECT_EQ(machine.Run(), kExitNormal);
    EXPECT_EQ(machine.fake.fakeUi().boxes.size(), 2u);
    EXPECT_EQ(machine.fake.FileBytes(msvbvm60), row.msvbvm60);
    EXPECT_EQ(machine.fake.FileBytes(richtx32), row.richtx32);
    for (const std::string& file : {msvbvm60, richtx32}) {
      if (machine.fake.Exists(file)) {
        EXPECT_EQ(machine.fake.Attributes(file), row.attributes) << file;
      }
    }
    EXPECT_EQ(machine.fake.CallsNamed({"StartProcess"}).front(), kRegsvr32Start);
    EXPECT_TRUE(machine.WizardStarted());
  }
}

// Outside the copies every failure ends the launcher with the error report; once SetupOnce is
// written it stays, so the wizard still comes up at the next logon.
TEST(LauncherTest, UncaughtFailuresEndWithTheErrorReport) {
  struct Row {
    std::string name;
    std::function<void(FakePlatform&)> arrange;
    std::string reportMentions;
    bool setupOnceStays;
  };
  const Row rows[] = {
      {"regsvr32 missing",
       [](FakePlatform& fake) { fake.DeleteFileA("C:\\WINDOWS\\system32\\regsvr32.exe"); },
       "Step: Register the rich-text control\r\n"
       "Path: \"C:\\WINDOWS\\system32\\regsvr32\" /s C:\\WINDOWS\\system32\\RICHTX32.OCX",
       false},
      {"data-access installer missing",
       [](FakePlatform& fake) { fake.DeleteFileA("D:\\tools\\mdac_typ.exe"); },
       "Step: Run the data-access installer\r\nPath: \"D:\\tools\\mdac_typ.exe\"", true},
      {"PSAPI missing", [](FakePlatform& fake) { fake.psapiMissing = true; }, "PSAPI", true},
      {"wizard missing", [](FakePlatform& fake) { fake.DeleteFileA("D:\\Zenlo Server.exe"); },
       "Step: Start the wizard\r\nPath: \"Zenlo Server.exe\" /S:R7KP25HW41", true},
      // Failures of the copies are ignored, but not a full disk: nothing later would fit.
      {"system folder's disk full",
       [](FakePlatform& fake) {
         fake.FailCall("CopyFileA", platform::kErrorDiskFull, "D:\\Support\\MSVBVM60.DL_");
       },
       "Path: C:\\WINDOWS\\system32\\MSVBVM60.DLL\r\nError 112: There is not enough space", false},
      // Waited past the lock of a hung program: SetupOnce is never skipped without a word.
      {"registry never free",
       [](FakePlatform& fake) {
         fake.FailCall("RegSetValueExA", platform::kErrorRegistryIoFailed);
       },
       "Path: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\SetupOnce\r\n"
       "Error 1016: An I/O operation initiated by the registry failed unrecoverably.",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Machine machine;
    row.arrange(machine.fake);

    EXPECT_EQ(machine.Run(), kExitErrorReport);
    const auto& boxes = machine.fake.fakeUi().boxes;
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].title, "Setup");
    EXPECT_EQ(boxes[2].flags, platform::ui::kMbOk | platform::ui::kMbIconHand);
    EXPECT_NE(boxes[2].text.find(row.reportMentions), std::string::npos) << boxes[2].text;
    EXPECT_EQ(machine.SetupOnce().has_value(), row.setupOnceStays);
    if (row.setupOnceStays) {
      EXPECT_EQ(machine.SetupOnce(), "\"D:\\Zenlo Server.exe\" /S:R7KP25HW41");
    }
    EXPECT_FALSE(machine.WizardStarted());
    EXPECT_EQ(machine.fake.OpenHandleCount(), 0);
  }
}

}  // namespace
}  // namespace zenlo
