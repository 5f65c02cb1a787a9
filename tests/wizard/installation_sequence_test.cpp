// The installation run on Finish: the orders that matter, its progress, the wait, each stop.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "environment.h"
#include "installation_fixture.h"

namespace zenlo::enginetest {
namespace {

using platform::kFileAttributeNormal;
using platform::kRegSz;

constexpr char kDriverKey[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver";

// Reads the journal line by line; a journal that was never written yields an empty vector, because
// the stream fails at the first getline, so the comparison fails instead of the test crashing.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The place of the first record line that starts with `prefix`, or the end of the record.
std::size_t Place(const std::vector<std::string>& calls, std::string_view prefix) {
  const auto found = std::find_if(calls.begin(), calls.end(), [prefix](const std::string& line) {
    return line.starts_with(prefix);
  });
  // A missing call counts as a failure here but still returns the record's size, so the ordering
  // checks built on it run on instead of ending the test.
  EXPECT_NE(found, calls.end()) << "no call " << prefix;
  // The iterator distance is the zero-based place in the record, which the ordering checks compare
  // with EXPECT_LT.
  return found - calls.begin();
}

// The orders that are behaviour; everything else in between may change freely.
TEST_F(InstallationTest, KeepsTheOrdersThatMatter) {
  // Two database files on the medium; the copy expectation below shows .fr_ arriving as .frm and
  // .my_ as .myd in the data folder.
  machine.PutFile("D:\\Source\\t1.fr_", "form");
  machine.PutFile("D:\\Source\\t1.my_", "rows");
  // The wait test's rows show the first number as the event pass at which the server folder
  // appears and the second as the pass at which the installer ends, so here both happen by the
  // second pass.
  installer = {.layOutAfterPasses = 2, .endAfterPasses = 2};

  Install();

  const std::vector<std::string>& calls = machine.calls;
  // Both prefixes stop before the arguments, so they match whatever command-line switches follow.
  const std::size_t serverInstaller = Place(calls, "StartProcess(\"D:\\DBServer\\setup.exe\"");
  const std::size_t postInstallation = Place(calls, "StartProcess(\"D:\\tools\\PostInstall.exe\"");
  // The server installer reads its answers from the response file when it starts...
  EXPECT_LT(Place(calls, "WriteTextFile(C:\\Setup.iss)"), serverInstaller);
  // ...and the file is kept until the post-installation program, the last step, has started.
  EXPECT_LT(postInstallation, Place(calls, "DeleteFileA(C:\\Setup.iss)"));
  // The delete is not only recorded: the emulated machine no longer holds the response file.
  EXPECT_FALSE(machine.Exists("C:\\Setup.iss"));

  // The window stays responsive through a long copy: an event pass after each database file.
  const std::string data = "C:\\mysql\\data\\zenlomas28\\";
  // Filtered to copies from the source and no-wait event passes, the record must alternate one
  // copy and one pass, so a missing pass after any file breaks the comparison.
  EXPECT_EQ(Lines({"CopyFileA(D:\\Source", "ProcessPendingEventsNoWait"}),
            (std::vector<std::string>{
                "CopyFileA(D:\\Source\\t1.fr_, " + data + "t1.frm)",
                "ProcessPendingEventsNoWait()",
                "CopyFileA(D:\\Source\\t1.my_, " + data + "t1.myd)",
                "ProcessPendingEventsNoWait()",
            }));
  // Everything is written and on the disk before the completion box says so.
  EXPECT_EQ(calls.back(), "MessageBoxA(Zenlo Server, 0x0, Installation Completed)");
  // The flush comes after the response file's removal, so the last file change is also saved
  // before the completion box.
  EXPECT_LT(Place(calls, "DeleteFileA(C:\\Setup.iss)"), Place(calls, "FlushWrittenFiles()"));
}

TEST_F(InstallationTest, ShowsItsProgressStepByStepAndKeepsTheButtonsDisabled) {
  // The bar starts at 30 of 50, so the expectation can see it reset to 0 first and only then given
  // a maximum of 100.
  window[control::kPr].SetMax(50);
  window[control::kPr].SetValue(30);
  const auto journal = std::filesystem::path(::testing::TempDir()) / "installation-journal.txt";
  // Removed first, so lines left by an earlier run cannot pass for this run's journal.
  std::filesystem::remove(journal);
  // Set only around Install, and unset right after it, so later tests in the same process write no
  // journal.
  zenlo::testing::SetVariable("ZENLO_UI_JOURNAL", journal.string());
  // From here on, changes to the controls enter the call record as lines such as "disable CmdNext"
  // or "value 0", which the Lines filter below selects.
  RecordControls();

  Install();
  zenlo::testing::UnsetVariable("ZENLO_UI_JOURNAL");

  // The buttons are disabled and the progress shown before the first step.
  EXPECT_EQ(Lines({"disable", "show", "max", "value 0"}),
            (std::vector<std::string>{"disable CmdBack", "disable CmdHelp", "disable CmdNext",
                                      "disable CmdCancel", "show FraInstallProgress", "value 0",
                                      "max 100"}));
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
  // After completion Next is still disabled and the progress frame still shown; the run does not
  // restore the page.
  EXPECT_FALSE(window[control::kCmdNext].enabled());
  EXPECT_TRUE(window[control::kFraInstallProgress].visible());
}

TEST_F(InstallationTest, PresentServerIsNeitherInstalledNorAwaited) {
  // The server's folder is laid out before the run starts, so the installer should neither start
  // nor be waited for.
  LayOutServer();
  RecordControls();

  Install();

  // Two processes only: the administration tool and the post-installation program, with no
  // database server installer.
  EXPECT_EQ(machine.started.size(), 2u);
  // Between value 60 and value 70 only the label change and the administration tool's start
  // appear, so no wait sits between the two steps.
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
    // A row of this type puts no value into the Run key before the installation.
    platform::DWORD type;  // REG_NONE: no value
    std::string before;
    std::string after;  // always REG_SZ afterwards
  };
  // Missing, empty and REG_EXPAND_SZ values are all replaced by the tool's path; a REG_SZ value
  // naming another tool is left word for word.
  const Row rows[] = {
      {"missing", platform::kRegNone, "", tool},
      {"empty", kRegSz, "", tool},
      {"not a plain string", platform::kRegExpandSz, "%SystemDrive%\\tool.exe", tool},
      {"another tool on another drive", kRegSz, "E:\\other\\admin.exe -x",
       "E:\\other\\admin.exe -x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh scene for each row, so one row's registry value cannot leak into the next.
    EngineScene scene;
    if (row.type != platform::kRegNone) {
      scene.machine.PutValue(kRunKey, "WinmySQLAdmin", row.type, row.before);
    }
    scene.Install();
    const auto value = scene.machine.Value(kRunKey, "WinmySQLAdmin");
    // ASSERT stops this row when the value is absent, before the checks below read it.
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, kRegSz);
    EXPECT_EQ(value->bytes, row.after);
    // SetupOnce is written in every row, whatever the WinmySQLAdmin value held.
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
    // Compared with starts_with, so the error may add detail after this text.
    std::string operation;  // the start of the error's operation
    std::string subject;
    DWORD code;
    // Whether C:\Setup.iss still exists after the stop.
    bool responseFileLeft;
  };
  // Only the first two rows leave no response file: one fails before the file is written and the
  // other fails writing it. In every later row the stop comes after the write, so the removal at
  // the end is never reached.
  const Row rows[] = {
      {"my.ini unwritable",
       [](EngineScene& s) {
         // FailCall with a path makes the call fail only on that path; the other writes go on as
         // usual.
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
         // The folder never appears and the installer ends on the second pass, so the 30-second
         // wait runs out.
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
         // A sharing violation with no earlier file at the target does not stop the run at the
         // copy; it stops at the attribute step, on the missing target file.
         s.machine.PutFile("D:\\Source\\T1.fr_", "table");
         s.machine.FailCall("CopyFileA", platform::kErrorSharingViolation, "D:\\Source\\T1.fr_");
       },
       "Set the attributes of the database file", "C:\\mysql\\data\\zenlomas28\\T1.frm",
       platform::kErrorFileNotFound, true},
      // A full disk is never ignored: the old file of an earlier installation must not pass
      // for the new one, and the report names the full disk, not a missing file.
      {"database copy on a full disk over an old file",
       [](EngineScene& s) {
         // An old file already at the target: a full disk stops at the copy itself and names the
         // target, not a missing file.
         s.machine.PutFile("D:\\Source\\T1.fr_", "table");
         s.machine.PutFile("C:\\mysql\\data\\zenlomas28\\T1.frm", "old table");
         s.machine.FailCall("CopyFileA", platform::kErrorDiskFull, "D:\\Source\\T1.fr_");
       },
       "Copy the database file", "C:\\mysql\\data\\zenlomas28\\T1.frm", platform::kErrorDiskFull,
       true},
      // A listed file that cannot be read any more: the old file must not pass for the new one.
      {"database file gone from the medium after the listing",
       [](EngineScene& s) {
         // Both the copy and the read fail on the source, so the error names the source file and
         // the read, not the stale target.
         s.machine.PutFile("D:\\Source\\T1.fr_", "table");
         s.machine.PutFile("C:\\mysql\\data\\zenlomas28\\T1.frm", "old table");
         s.machine.FailCall("CopyFileA", platform::kErrorPathNotFound, "D:\\Source\\T1.fr_");
         s.machine.FailCall("ReadThrough", platform::kErrorPathNotFound, "D:\\Source\\T1.fr_");
       },
       "Read the database file", "D:\\Source\\T1.fr_", platform::kErrorPathNotFound, true},
      {"database file with a read error",
       [](EngineScene& s) {
         s.machine.PutFile("D:\\Source\\T1.fr_", "table");
         s.machine.PutFile("C:\\mysql\\data\\zenlomas28\\T1.frm", "old table");
         // A code with no named constant has to come through unchanged into the error's code.
         s.machine.FailCall("CopyFileA", 23, "D:\\Source\\T1.fr_");
         s.machine.FailCall("ReadThrough", 23, "D:\\Source\\T1.fr_");
       },
       "Read the database file", "D:\\Source\\T1.fr_", 23, true},
      {"database file named like a device",
       [](EngineScene& s) {
         s.machine.PutFile("D:\\Source\\A.frm", "table");
         // One ordinary file and one with a device name; the device name stops the run with an
         // invalid-name code.
         s.machine.PutFile("D:\\Source\\nul.frm", "table");
       },
       "Check the name of the database file", "D:\\Source\\nul.frm", platform::kErrorInvalidName,
       true},
      {"driver file on a full disk",
       [](EngineScene& s) {
         // The driver copy's full-disk code is kept as it came, not folded into another code.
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
    // Each row sets only its own fault on a fresh scene, so every other step runs as usual until
    // the stop.
    row.arrange(scene);
    try {
      scene.Install();
      // Without an exception the row fails here, but the checks below still run.
      ADD_FAILURE() << "the installation did not stop";
    } catch (const platform::Error& error) {
      EXPECT_TRUE(std::string(error.operation()).starts_with(row.operation)) << error.operation();
      EXPECT_EQ(error.subject(), row.subject);
      EXPECT_EQ(error.code(), row.code);
    }
    EXPECT_EQ(scene.machine.Exists("C:\\Setup.iss"), row.responseFileLeft);
    // After any stop no message box was shown, no post-installation program started and Cancel
    // stays disabled.
    EXPECT_TRUE(scene.machine.fakeUi().boxes.empty());
    for (const auto& started : scene.machine.started) {
      EXPECT_EQ(started.commandLine.find("PostInstall"), std::string::npos);
    }
    EXPECT_FALSE(scene.window[control::kCmdCancel].enabled());
    // SetupOnce exists even when the first step, my.ini, fails, so it is written before any row's
    // failure point.
    EXPECT_TRUE(scene.machine.Value(kRunKey, "SetupOnce"));
  }
}

// Windows keeps no file under a device's name or one it shortens: such a name on the medium
// stops the installation before any database file is copied, whatever the other names are.
TEST(InstallationStops, AtADeviceOrShortenedNameInSourceBeforeAnyCopy) {
  // Device names bare, with an extension and in either case, plus names ending in a dot or a space
  // that Windows trims.
  for (const char* name : {"AUX", "COM1", "NUL", "nul.frm", "CON", "con.txt", "LPT1", "PRN.MYI",
                           "t2.frm.", "t2.frm "}) {
    SCOPED_TRACE(name);
    EngineScene scene;
    // An ordinary file sits next to the bad name, so the check must run over the whole listing
    // before the first copy.
    scene.machine.PutFile("D:\\Source\\A1.frm", "table");
    scene.machine.PutFile(std::string("D:\\Source\\") + name, "device");
    try {
      scene.Install();
      ADD_FAILURE() << "the installation did not stop";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.subject(), std::string("D:\\Source\\") + name);
      EXPECT_EQ(error.code(), platform::kErrorInvalidName);
    }
    // No CopyFileA at all, driver files included, because the run stops at the name check.
    EXPECT_TRUE(scene.machine.CallsNamed({"CopyFileA"}).empty());
  }
}

// The completion box promises files that survive a power loss: when the disk refuses the final
// flush, the failure is reported instead.
TEST(InstallationCompletion, AFailedFlushIsReportedInsteadOfTheCompletionBox) {
  EngineScene scene;
  // The final flush reports a write fault.
  scene.machine.FailCall("FlushWrittenFiles", platform::kErrorWriteFault);
  try {
    scene.Install();
    ADD_FAILURE() << "the installation reported no failure";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.operation(), "Save the installed files to the disk");
    // The flush is reported against the install drive's root, not against a single file.
    EXPECT_EQ(error.subject(), "C:\\");
    EXPECT_EQ(error.code(), platform::kErrorWriteFault);
  }
  EXPECT_TRUE(scene.machine.fakeUi().boxes.empty());
  // The failed flush is attempted once and not retried.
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
    // The most event passes the run may take; the clock moves one second per pass, so this also
    // caps the wait in seconds.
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
    // The platform family decides whether the watch looks for the installer at all; with an
    // unknown family only the folder is awaited.
    scene.machine.platformId = row.platformId;
    std::string error;
    try {
      scene.Install();
    } catch (const platform::Error& e) {
      error = e.operation();
    }
    // The run succeeds exactly when no error was caught; on failure the operation text is printed.
    EXPECT_EQ(error.empty(), row.installs) << error;
    if (!row.installs) {
      EXPECT_NE(error.find("the installer was seen running and has ended, but "
                           "C:\\mysql\\Scripts did not appear within 30 seconds"),
                std::string::npos)
          << error;
    }
    // One completion box on success, none on failure.
    EXPECT_EQ(scene.machine.fakeUi().boxes.size(), row.installs ? 1u : 0u);
    // Every pass of the wait processes the window's events; it never spins without them.
    EXPECT_LE(scene.eventPasses, row.maxEventPasses);
    const auto wait = scene.Lines(
        {"LookupEntry(C:\\mysql\\Scripts)", "ProcessPendingEvents", "StartProcess(\"D:\\DBServer"});
    // No two lookups of the server folder may sit next to each other, so every lookup after the
    // first has an event pass before it.
    for (size_t i = 1; i < wait.size(); ++i) {
      EXPECT_FALSE(wait[i - 1].starts_with("Lookup") && wait[i].starts_with("Lookup")) << i;
    }
  }
}

TEST_F(InstallationTest, EmptySourceCopiesNothing) {
  RecordControls();
  Install();
  // Between 70 and 90 only the label is recorded: an empty source copies nothing yet still reaches
  // completion.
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
  // A file that is not on the medium, to show files already in the data folder are left alone.
  machine.PutFile(data + "other.frm", "kept");

  Install();

  // The data folder already exists; its creation fails with a recorded code and the run goes on.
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
  // Both files end with normal attributes, including the one whose copy was refused.
  EXPECT_EQ(machine.Attributes(data + "zenlo.myd"), kFileAttributeNormal);
  EXPECT_EQ(machine.fakeUi().boxes.size(), 1u);
}

TEST(InstallationDriverFiles, EachMissingFileIsSkippedAndTheDriverRegisteredAllTheSame) {
  const char* const all[] = {"myodbc3.dl_", "myodbc3.li_", "myodbc3d.dl_"};
  struct Row {
    std::vector<std::string> missing;
    std::vector<std::string> copied;
  };
  // With one file missing the other two are copied; with all three missing nothing is copied.
  const Row rows[] = {
      {{"myodbc3.li_"}, {"myodbc3.dll", "myodbc3d.dll"}},
      {{all[0], all[1], all[2]}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.missing.size());
    EngineScene scene;
    // Removing files from the medium in the emulated machine, before the run starts.
    for (const std::string& name : row.missing) scene.machine.DeleteFileA("D:\\Support\\" + name);
    scene.Install();
    std::vector<std::string> copied;
    for (const char* name : {"myodbc3.dll", "myodbc3.lib", "myodbc3d.dll"}) {
      if (scene.machine.Exists(std::string("C:\\WINDOWS\\system32\\") + name)) {
        copied.push_back(name);
      }
    }
    EXPECT_EQ(copied, row.copied);
    // The driver is registered with the system folder paths even when no driver file was copied.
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
    // The medium's files are read-only, with bytes that name their source, so each target can be
    // matched to its source.
    machine.PutFile(std::string("D:\\Support\\") + name, std::string("new ") + name, kReadOnly);
  }
  for (const char* name : {"myodbc3.dll", "myodbc3.lib", "myodbc3d.dll"}) {
    // Read-only copies left by an older installation sit at every target.
    machine.PutFile(system + name, "old driver", kReadOnly);
  }

  Install();

  for (const auto& [from, to] :
       {std::pair{"myodbc3.dl_", "myodbc3.dll"}, std::pair{"myodbc3.li_", "myodbc3.lib"},
        std::pair{"myodbc3d.dl_", "myodbc3d.dll"}}) {
    SCOPED_TRACE(to);
    // Each target holds the new bytes and has normal attributes, not the medium's read-only
    // attribute.
    EXPECT_EQ(machine.FileBytes(system + to), std::string("new ") + from);
    EXPECT_EQ(machine.Attributes(system + to), kFileAttributeNormal);
  }
}

TEST_F(InstallationTest, InstallDriveDPutsEveryServerPathOnDButKeepsTheResponseFileOnC) {
  // Only the drive changes; the response file stays at C:\Setup.iss, as the installer's -f1 switch
  // shows.
  settings.installDrive = "D:";
  machine.PutFile("D:\\Source\\t1.my_", "rows");
  // The response file's removal failing is ignored; here it keeps the file to look at.
  machine.FailCall("DeleteFileA", platform::kErrorAccessDenied, "C:\\Setup.iss");

  Install();

  // The server folder is looked up once before the installer starts and again in the wait; every
  // server path, data folder included, is on D:.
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
  // The response file writes the server folder with backslashes.
  EXPECT_NE(machine.FileBytes("C:\\Setup.iss")->find("\r\nszDir=D:\\mysql\r\n"), std::string::npos);
  // my.ini writes the same folder with forward slashes.
  EXPECT_NE(machine.FileBytes("C:\\WINDOWS\\my.ini")->find("\r\nbasedir=D:/mysql\r\n"),
            std::string::npos);
  EXPECT_EQ(machine.fakeUi().boxes.size(), 1u);
}

}  // namespace
}  // namespace zenlo::enginetest
