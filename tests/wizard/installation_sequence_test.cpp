// The installation run on Finish: its order of calls and progress, the wait, and each stop.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "installation_fixture.h"

namespace zenlo::enginetest {
namespace {

using platform::kFileAttributeNormal;
using platform::kRegSz;

constexpr char kDriverKey[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver";
constexpr char kDriverList[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";

// The three record lines of one value written through the registry module.
std::vector<std::string> RegWrite(const std::string& key, const std::string& setArguments) {
  return {"RegCreateKeyA(HKLM, " + key + ")", "RegSetValueExA(" + key + ", " + setArguments + ")",
          "RegCloseKey(" + key + ")"};
}

// The process watch's own calls are its business; the sequence's order is everything else.
std::vector<std::string> WithoutProcessWatch(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& line : calls) {
    bool watch = false;
    for (std::string_view name :
         {"GetVersionExA(", "OpenProcess(", "EnumProcessModules(", "GetModuleInformation(",
          "CloseHandle(", "CreateToolhelp32Snapshot(", "Process32First(", "Process32Next("}) {
      watch = watch || line.starts_with(name);
    }
    if (!watch) kept.push_back(line);
  }
  return kept;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(InstallationTest, RunsEveryStepInOrderWithItsProgress) {
  for (const char* name : {"t1.fr_", "t1.my_", "t1.myi"}) {
    machine.PutFile(std::string("D:\\Source\\") + name, name);
  }
  installer = {.layOutAfterPasses = 2, .endAfterPasses = 2};
  window["Pr"].SetMax(50);
  window["Pr"].SetValue(30);
  const auto journal = std::filesystem::path(::testing::TempDir()) / "installation-journal.txt";
  std::filesystem::remove(journal);
  ::setenv("ZENLO_UI_JOURNAL", journal.c_str(), 1);
  RecordControls();

  Install();
  ::unsetenv("ZENLO_UI_JOURNAL");

  const std::string run = kRunKey;
  const std::string data = "C:\\mysql\\data\\zenlomas28\\";
  std::vector<std::string> expected = {
      "disable CmdBack",
      "disable CmdHelp",
      "disable CmdNext",
      "disable CmdCancel",
      "show FraInstallProgress",
      "value 0",
      "max 100",
      "label Staring Installation....",
      "label Copying prerequisities....",
      "WriteTextFile(C:\\WINDOWS\\my.ini)",
      "value 10",
      "value 40",
      "label Installing Database Server....",
      "WriteTextFile(C:\\Setup.iss)",
      "value 60",
      "LookupEntry(C:\\mysql\\Scripts)",
      "StartProcess(\"D:\\DBServer\\setup.exe\" -s -f1C:\\Setup.iss, 0)",
      "LookupEntry(C:\\mysql\\Scripts)",
      "ProcessPendingEvents()",
      "LookupEntry(C:\\mysql\\Scripts)",
      "ProcessPendingEvents()",
      "LookupEntry(C:\\mysql\\Scripts)",
      "label Starting Server....",
      "StartProcess(\"C:\\mysql\\bin\\winmysqladmin.exe\", 0)",
      "RegOpenKeyA(HKLM, " + run + ")",
      "RegQueryValueExA(" + run + ", WinmySQLAdmin) -> 2",
      "RegCloseKey(" + run + ")",
  };
  auto append = [&expected](const std::vector<std::string>& lines) {
    expected.insert(expected.end(), lines.begin(), lines.end());
  };
  append(RegWrite(run, "WinmySQLAdmin, REG_SZ, C:\\mysql\\bin\\winmysqladmin.exe"));
  append({"value 70", "label Copying databases....",
          "CreateDirectoryA(C:\\mysql\\data\\zenlomas28)", "ListOrdinaryFiles(D:\\Source\\*.*)"});
  for (const auto& [from, to] : {std::pair{"t1.fr_", "t1.frm"}, std::pair{"t1.my_", "t1.myd"},
                                 std::pair{"t1.myi", "t1.myi"}}) {
    append({"CopyFileA(D:\\Source\\" + std::string(from) + ", " + data + to + ")",
            "SetFileAttributesA(" + data + to + ", 0x80)", "ProcessPendingEventsNoWait()"});
  }
  append({"value 90", "label Installing ODBC Driver...."});
  for (const auto& [from, to] :
       {std::pair{"myodbc3.dl_", "myodbc3.dll"}, std::pair{"myodbc3.li_", "myodbc3.lib"},
        std::pair{"myodbc3d.dl_", "myodbc3d.dll"}}) {
    // A target that is not there yet has no attribute to clear; the copy gets normal ones.
    const std::string target = "C:\\WINDOWS\\system32\\" + std::string(to);
    append({"GetSystemDirectoryA()", "SetFileAttributesA(" + target + ", 0x80) -> 2",
            "CopyFileA(D:\\Support\\" + std::string(from) + ", " + target + ")",
            "SetFileAttributesA(" + target + ", 0x80)"});
  }
  append({"value 95"});
  append(RegWrite(kDriverList, "MySQL ODBC 3.51 Driver, REG_SZ, Installed"));
  append({"RegCreateKeyA(HKLM, " + std::string(kDriverKey) + ")",
          "RegCloseKey(" + std::string(kDriverKey) + ")", "GetSystemDirectoryA()"});
  append(RegWrite(kDriverKey, "Driver, REG_SZ, C:\\WINDOWS\\system32\\myodbc3.dll"));
  append(RegWrite(kDriverKey, "UsageCount, REG_DWORD, 12"));
  append({"GetSystemDirectoryA()"});
  append(RegWrite(kDriverKey, "Setup, REG_SZ, C:\\WINDOWS\\system32\\myodbc3.dll"));
  for (const char* value :
       {"APILevel, REG_SZ, 2", "ConnectFunctions, REG_SZ, YYN", "DriverODBCVer, REG_SZ, 03.51",
        "FileUsage, REG_SZ, 0", "FileExtns, REG_SZ, *.txt", "SQLLevel, REG_SZ, 1",
        "CPTimeout, REG_SZ, 60"}) {
    append(RegWrite(kDriverKey, value));
  }
  append({"GetSystemDirectoryA()"});
  append(RegWrite(kDriverKey, "DSNHelpFile, REG_SZ, C:\\WINDOWS\\system32\\my3dsn.hlp"));
  append({"label Performing Post Installation Steps....",
          "StartProcess(\"D:\\tools\\PostInstall.exe\" /S:R7KP25HW41, 2)", "value 100",
          "DeleteFileA(C:\\Setup.iss)", "FlushWrittenFiles()",
          "MessageBoxA(Zenlo Server, 0x0, Installation Completed)"});

  EXPECT_EQ(WithoutProcessWatch(machine.calls), expected);

  // One journal line per change of the label or the value, then the completion box.
  EXPECT_EQ(ReadLines(journal), (std::vector<std::string>{
                                    "progress\t\t0",
                                    "progress\tStaring Installation....\t0",
                                    "progress\tCopying prerequisities....\t0",
                                    "progress\tCopying prerequisities....\t10",
                                    "progress\tCopying prerequisities....\t40",
                                    "progress\tInstalling Database Server....\t40",
                                    "progress\tInstalling Database Server....\t60",
                                    "progress\tStarting Server....\t60",
                                    "progress\tStarting Server....\t70",
                                    "progress\tCopying databases....\t70",
                                    "progress\tCopying databases....\t90",
                                    "progress\tInstalling ODBC Driver....\t90",
                                    "progress\tInstalling ODBC Driver....\t95",
                                    "progress\tPerforming Post Installation Steps....\t95",
                                    "progress\tPerforming Post Installation Steps....\t100",
                                    "msgbox\tZenlo Server\t0\tInstallation Completed",
                                }));
  EXPECT_FALSE(window["CmdNext"].enabled());
  EXPECT_TRUE(window["FraInstallProgress"].visible());
}

TEST_F(InstallationTest, PresentServerIsNeitherInstalledNorAwaited) {
  LayOutServer();
  RecordControls();

  Install();

  EXPECT_EQ(machine.started.size(), 2u);
  EXPECT_EQ(Lines({"StartProcess", "value 60", "value 70", "label Starting", "ProcessPending"}),
            (std::vector<std::string>{
                "value 60",
                "label Starting Server....",
                "StartProcess(\"C:\\mysql\\bin\\winmysqladmin.exe\", 0)",
                "value 70",
                "StartProcess(\"D:\\tools\\PostInstall.exe\" /S:R7KP25HW41, 2)",
            }));
  // The response file is written all the same, and removed at the end.
  EXPECT_EQ(
      Lines({"WriteTextFile(C:\\Setup", "DeleteFileA"}),
      (std::vector<std::string>{"WriteTextFile(C:\\Setup.iss)", "DeleteFileA(C:\\Setup.iss)"}));
  EXPECT_FALSE(machine.Exists("C:\\Setup.iss"));
}

TEST(InstallationRunValue, IsWrittenOnlyWhenItReadsAsEmptyText) {
  const std::string tool = "C:\\mysql\\bin\\winmysqladmin.exe";
  struct Row {
    const char* what;
    platform::DWORD type;  // REG_NONE: no value
    std::string before;
    std::string after;  // always REG_SZ afterwards
  };
  const Row rows[] = {
      {"missing", platform::kRegNone, "", tool},
      {"empty", kRegSz, "", tool},
      {"not a plain string", platform::kRegExpandSz, "%SystemDrive%\\tool.exe", tool},
      {"another tool on another drive", kRegSz, "E:\\other\\admin.exe -x",
       "E:\\other\\admin.exe -x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EngineScene scene;
    if (row.type != platform::kRegNone) {
      scene.machine.PutValue(kRunKey, "WinmySQLAdmin", row.type, row.before);
    }
    scene.Install();
    const auto value = scene.machine.Value(kRunKey, "WinmySQLAdmin");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, kRegSz);
    EXPECT_EQ(value->bytes, row.after);
    EXPECT_EQ(scene.machine.Value(kRunKey, "SetupOnce")->bytes,
              "D:\\Zenlo Server.exe /S:R7KP25HW41");
  }
}

TEST(InstallationStops, AtTheFirstFailureOutsideTheIgnoredSteps) {
  using platform::DWORD;
  const std::string installer = "\"D:\\DBServer\\setup.exe\" -s -f1C:\\Setup.iss";
  struct Row {
    const char* what;
    std::function<void(EngineScene&)> arrange;
    std::string operation;  // the start of the error's operation
    std::string subject;
    DWORD code;
    bool responseFileLeft;
  };
  const Row rows[] = {
      {"my.ini unwritable",
       [](EngineScene& s) {
         s.machine.FailCall("WriteTextFile", platform::kErrorAccessDenied, "C:\\WINDOWS\\my.ini");
       },
       "Write the database server configuration file", "C:\\WINDOWS\\my.ini",
       platform::kErrorAccessDenied, false},
      {"response file unwritable",
       [](EngineScene& s) {
         s.machine.FailCall("WriteTextFile", platform::kErrorAccessDenied, "C:\\Setup.iss");
       },
       "Write the database server installer's response file", "C:\\Setup.iss",
       platform::kErrorAccessDenied, false},
      {"drive refuses the marker lookup",
       [](EngineScene& s) { s.machine.FailCall("LookupEntry", platform::kErrorNotReady); },
       "Look for the database server", "C:\\mysql\\Scripts", platform::kErrorNotReady, true},
      {"installer missing",
       [](EngineScene& s) { s.settings.databaseInstallerFolder = "D:\\Elsewhere"; },
       "Start the database server installer", "\"D:\\Elsewhere\\setup.exe\" -s -f1C:\\Setup.iss",
       platform::kErrorFileNotFound, true},
      {"installer seen ending without the server's folder",
       [](EngineScene& s) {
         s.installer = {.layOutAfterPasses = InstallerPlay::kNever, .endAfterPasses = 2};
       },
       "Install the database server: the installer was seen running and has ended, but "
       "C:\\mysql\\Scripts did not appear",
       installer, platform::kErrorPathNotFound, true},
      {"administration tool missing",
       [](EngineScene& s) {
         s.machine.FailCall("StartProcess", platform::kErrorFileNotFound,
                            "\"C:\\mysql\\bin\\winmysqladmin.exe\"");
       },
       "Start the database server's administration tool", "\"C:\\mysql\\bin\\winmysqladmin.exe\"",
       platform::kErrorFileNotFound, true},
      {"Source not listable",
       [](EngineScene& s) { s.machine.FailCall("ListOrdinaryFiles", platform::kErrorNotReady); },
       "List the database files", "D:\\Source\\*.*", platform::kErrorNotReady, true},
      {"database file neither copied nor there before",
       [](EngineScene& s) {
         s.machine.PutFile("D:\\Source\\T1.fr_", "table");
         s.machine.FailCall("CopyFileA", platform::kErrorSharingViolation, "D:\\Source\\T1.fr_");
       },
       "Set the attributes of the database file", "C:\\mysql\\data\\zenlomas28\\T1.frm",
       platform::kErrorFileNotFound, true},
      // A full disk is never ignored: the old file of an earlier installation must not pass
      // for the new one, and the report names the full disk, not a missing file.
      {"database copy on a full disk over an old file",
       [](EngineScene& s) {
         s.machine.PutFile("D:\\Source\\T1.fr_", "table");
         s.machine.PutFile("C:\\mysql\\data\\zenlomas28\\T1.frm", "old table");
         s.machine.FailCall("CopyFileA", platform::kErrorDiskFull, "D:\\Source\\T1.fr_");
       },
       "Copy the database file", "C:\\mysql\\data\\zenlomas28\\T1.frm", platform::kErrorDiskFull,
       true},
      {"driver file on a full disk",
       [](EngineScene& s) {
         s.machine.FailCall("CopyFileA", platform::kErrorHandleDiskFull,
                            "D:\\Support\\myodbc3.li_");
       },
       "Copy the ODBC driver file", "C:\\WINDOWS\\system32\\myodbc3.lib",
       platform::kErrorHandleDiskFull, true},
      {"registry value on a full disk",
       [](EngineScene& s) { s.machine.FailCall("RegSetValueExA", platform::kErrorDiskFull); },
       "Write the registry value",
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\WinmySQLAdmin",
       platform::kErrorDiskFull, true},
      {"post-installation program missing",
       [](EngineScene& s) {
         s.machine.FailCall("StartProcess", platform::kErrorFileNotFound,
                            "\"D:\\tools\\PostInstall.exe\" /S:R7KP25HW41");
       },
       "Start the post-installation program", "\"D:\\tools\\PostInstall.exe\" /S:R7KP25HW41",
       platform::kErrorFileNotFound, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EngineScene scene;
    row.arrange(scene);
    try {
      scene.Install();
      ADD_FAILURE() << "the installation did not stop";
    } catch (const platform::Error& error) {
      EXPECT_TRUE(std::string(error.operation()).starts_with(row.operation)) << error.operation();
      EXPECT_EQ(error.subject(), row.subject);
      EXPECT_EQ(error.code(), row.code);
    }
    EXPECT_EQ(scene.machine.Exists("C:\\Setup.iss"), row.responseFileLeft);
    EXPECT_TRUE(scene.machine.fakeUi().boxes.empty());
    for (const auto& started : scene.machine.started) {
      EXPECT_EQ(started.commandLine.find("PostInstall"), std::string::npos);
    }
    EXPECT_FALSE(scene.window["CmdCancel"].enabled());
    EXPECT_TRUE(scene.machine.Value(kRunKey, "SetupOnce"));
  }
}

// The completion box promises files that survive a power loss: when the disk refuses the final
// flush, the failure is reported instead.
TEST(InstallationCompletion, AFailedFlushIsReportedInsteadOfTheCompletionBox) {
  EngineScene scene;
  scene.machine.FailCall("FlushWrittenFiles", platform::kErrorWriteFault);
  try {
    scene.Install();
    ADD_FAILURE() << "the installation reported no failure";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.operation(), "Save the installed files to the disk");
    EXPECT_EQ(error.subject(), "C:\\");
    EXPECT_EQ(error.code(), platform::kErrorWriteFault);
  }
  EXPECT_TRUE(scene.machine.fakeUi().boxes.empty());
  EXPECT_EQ(scene.machine.CallsNamed({"FlushWrittenFiles"}).size(), 1u);
}

TEST(InstallationWait, GoesOnOnceTheServerFolderAppearsAndGivesUpOnlyOnAnInstallerSeenEnding) {
  constexpr int kNever = InstallerPlay::kNever;
  constexpr platform::DWORD kNt = platform::kVerPlatformWin32Nt;
  struct Row {
    const char* what;
    InstallerPlay installer;
    platform::DWORD platformId;
    bool installs;
    int maxEventPasses;
  };
  // The watch first looks after one event pass; the clock moves one second per pass.
  const Row rows[] = {
      {"folder appears while the installer runs", {3, 3}, kNt, true, 3},
      {"folder shows 29 s after the installer was seen ending", {31, 2}, kNt, true, 31},
      {"a long installation is waited for", {60, 60}, kNt, true, 60},
      {"installer seen, ended, and nothing shows within 30 s", {kNever, 2}, kNt, false, 32},
      {"installer gone before the watch looked: the folder alone is awaited",
       {100, 0},
       kNt,
       true,
       100},
      {"a family the watch does not know: the folder alone is awaited",
       {100, 50},
       platform::kVerPlatformWin32s,
       true,
       100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EngineScene scene;
    scene.installer = row.installer;
    scene.machine.platformId = row.platformId;
    std::string error;
    try {
      scene.Install();
    } catch (const platform::Error& e) {
      error = e.operation();
    }
    EXPECT_EQ(error.empty(), row.installs) << error;
    if (!row.installs) {
      EXPECT_NE(error.find("the installer was seen running and has ended, but "
                           "C:\\mysql\\Scripts did not appear within 30 seconds"),
                std::string::npos)
          << error;
    }
    EXPECT_EQ(scene.machine.fakeUi().boxes.size(), row.installs ? 1u : 0u);
    // Every pass of the wait processes the window's events; it never spins without them.
    EXPECT_LE(scene.eventPasses, row.maxEventPasses);
    const auto wait = scene.Lines(
        {"LookupEntry(C:\\mysql\\Scripts)", "ProcessPendingEvents", "StartProcess(\"D:\\DBServer"});
    for (size_t i = 1; i < wait.size(); ++i) {
      EXPECT_FALSE(wait[i - 1].starts_with("Lookup") && wait[i].starts_with("Lookup")) << i;
    }
  }
}

TEST_F(InstallationTest, EmptySourceCopiesNothing) {
  RecordControls();
  Install();
  EXPECT_EQ(Lines({"value 70", "label Copying databases", "CopyFileA(D:\\Source", "value 90"}),
            (std::vector<std::string>{"value 70", "label Copying databases....", "value 90"}));
  EXPECT_EQ(machine.fakeUi().boxes.size(), 1u);
}

TEST_F(InstallationTest, DatabaseFilesReplaceThoseOfAnEarlierInstallation) {
  const std::string data = "C:\\mysql\\data\\zenlomas28\\";
  machine.PutFile("D:\\Source\\zenlo.fr_", "new form");
  machine.PutFile("D:\\Source\\zenlo.my_", "new data");
  machine.PutFile(data + "zenlo.frm", "old form");
  // A read-only file refuses the copy: it keeps its bytes but gets normal attributes.
  machine.PutFile(data + "zenlo.myd", "old data",
                  platform::kFileAttributeReadOnly | platform::kFileAttributeArchive);
  machine.PutFile(data + "other.frm", "kept");

  Install();

  EXPECT_EQ(Lines({"CreateDirectoryA"}),
            (std::vector<std::string>{"CreateDirectoryA(C:\\mysql\\data\\zenlomas28) -> 183"}));
  struct Row {
    std::string name, bytes;
  };
  for (const Row& row :
       {Row{"zenlo.frm", "new form"}, Row{"zenlo.myd", "old data"}, Row{"other.frm", "kept"}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(machine.FileBytes(data + row.name), row.bytes);
  }
  EXPECT_EQ(machine.Attributes(data + "zenlo.frm"), kFileAttributeNormal);
  EXPECT_EQ(machine.Attributes(data + "zenlo.myd"), kFileAttributeNormal);
  EXPECT_EQ(machine.fakeUi().boxes.size(), 1u);
}

TEST(InstallationDriverFiles, EachMissingFileIsSkippedAndTheDriverRegisteredAllTheSame) {
  const char* const all[] = {"myodbc3.dl_", "myodbc3.li_", "myodbc3d.dl_"};
  struct Row {
    std::vector<std::string> missing;
    std::vector<std::string> copied;
  };
  const Row rows[] = {
      {{"myodbc3.li_"}, {"myodbc3.dll", "myodbc3d.dll"}},
      {{all[0], all[1], all[2]}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.missing.size());
    EngineScene scene;
    for (const std::string& name : row.missing) scene.machine.DeleteFileA("D:\\Support\\" + name);
    scene.Install();
    std::vector<std::string> copied;
    for (const char* name : {"myodbc3.dll", "myodbc3.lib", "myodbc3d.dll"}) {
      if (scene.machine.Exists(std::string("C:\\WINDOWS\\system32\\") + name)) {
        copied.push_back(name);
      }
    }
    EXPECT_EQ(copied, row.copied);
    EXPECT_EQ(scene.machine.Value(kDriverKey, "Driver")->bytes,
              "C:\\WINDOWS\\system32\\myodbc3.dll");
    EXPECT_EQ(scene.machine.Value(kDriverKey, "DSNHelpFile")->bytes,
              "C:\\WINDOWS\\system32\\my3dsn.hlp");
    EXPECT_EQ(scene.machine.fakeUi().boxes.size(), 1u);
  }
}

// The medium is read-only, and so are the driver files an older medium left: the copies replace
// them and leave normal attributes, so that a later installation can replace them in turn.
TEST_F(InstallationTest, DriverFilesReplaceReadOnlyCopiesOfAnEarlierInstallation) {
  constexpr platform::DWORD kReadOnly =
      platform::kFileAttributeReadOnly | platform::kFileAttributeArchive;
  const std::string system = "C:\\WINDOWS\\system32\\";
  for (const char* name : {"myodbc3.dl_", "myodbc3.li_", "myodbc3d.dl_"}) {
    machine.PutFile(std::string("D:\\Support\\") + name, std::string("new ") + name, kReadOnly);
  }
  for (const char* name : {"myodbc3.dll", "myodbc3.lib", "myodbc3d.dll"}) {
    machine.PutFile(system + name, "old driver", kReadOnly);
  }

  Install();

  for (const auto& [from, to] :
       {std::pair{"myodbc3.dl_", "myodbc3.dll"}, std::pair{"myodbc3.li_", "myodbc3.lib"},
        std::pair{"myodbc3d.dl_", "myodbc3d.dll"}}) {
    SCOPED_TRACE(to);
    EXPECT_EQ(machine.FileBytes(system + to), std::string("new ") + from);
    EXPECT_EQ(machine.Attributes(system + to), kFileAttributeNormal);
  }
}

TEST_F(InstallationTest, InstallDriveDPutsEveryServerPathOnDButKeepsTheResponseFileOnC) {
  settings.installDrive = "D:";
  machine.PutFile("D:\\Source\\t1.my_", "rows");
  // The response file's removal failing is ignored; here it keeps the file to look at.
  machine.FailCall("DeleteFileA", platform::kErrorAccessDenied, "C:\\Setup.iss");

  Install();

  EXPECT_EQ(Lines({"StartProcess", "LookupEntry", "CreateDirectoryA", "CopyFileA(D:\\Source"}),
            (std::vector<std::string>{
                "LookupEntry(D:\\mysql\\Scripts)",
                "StartProcess(\"D:\\DBServer\\setup.exe\" -s -f1C:\\Setup.iss, 0)",
                "LookupEntry(D:\\mysql\\Scripts)",
                "StartProcess(\"D:\\mysql\\bin\\winmysqladmin.exe\", 0)",
                "CreateDirectoryA(D:\\mysql\\data\\zenlomas28)",
                "CopyFileA(D:\\Source\\t1.my_, D:\\mysql\\data\\zenlomas28\\t1.myd)",
                "StartProcess(\"D:\\tools\\PostInstall.exe\" /S:R7KP25HW41, 2)",
            }));
  EXPECT_EQ(machine.Value(kRunKey, "WinmySQLAdmin")->bytes, "D:\\mysql\\bin\\winmysqladmin.exe");
  EXPECT_NE(machine.FileBytes("C:\\Setup.iss")->find("\r\nszDir=D:\\mysql\r\n"), std::string::npos);
  EXPECT_NE(machine.FileBytes("C:\\WINDOWS\\my.ini")->find("\r\nbasedir=D:/mysql\r\n"),
            std::string::npos);
  EXPECT_EQ(machine.fakeUi().boxes.size(), 1u);
}

}  // namespace
}  // namespace zenlo::enginetest
