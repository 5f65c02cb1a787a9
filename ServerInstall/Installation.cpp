// The installation sequence run on Finish: server, administration tool, database, driver.
#include "Installation.h"

#include <optional>
#include <vector>

#include "NormalCopy.h"
#include "ProcessWatch.h"
#include "StartProgram.h"
#include "SystemFolders.h"
#include "platform/error.h"
#include "platform/win_text.h"

namespace zenlo {

using namespace platform;

namespace {

constexpr char kAdminRunValue[] = "WinmySQLAdmin";
constexpr char kDatabaseFolder[] = "\\mysql\\data\\zenlomas28";
constexpr char kServerMarker[] = "\\mysql\\Scripts";  // the installer creates it last

struct DriverFile {
  const char* source;  // under the media folder
  const char* target;  // in the system folder
};
constexpr DriverFile kDriverFiles[] = {
    {"Support\\myodbc3.dl_", "myodbc3.dll"},
    {"Support\\myodbc3.li_", "myodbc3.lib"},
    {"Support\\myodbc3d.dl_", "myodbc3d.dll"},
};

}  // namespace

std::string DatabaseFileName(std::string_view listedName) {
  std::string name(listedName);
  if (name.size() < 3) return name;
  const std::string ending = AsciiFold(std::string_view(name).substr(name.size() - 3));
  if (ending == "fr_") name.back() = 'm';
  if (ending == "my_") name.back() = 'd';
  return name;
}

void Installation::RunInstallation() {
  progress_.DisableButtons();
  progress_.Show();
  SetValue(0);
  progress_.SetMax(100);
  // "Staring" and "prerequisities", and the bar at 10 then at once at 40, are the product's own
  // texts and steps as its users have always seen them; kept as they are.
  SetLabel("Staring Installation....");
  SetLabel("Copying prerequisities....");

  WriteMyIni();
  SetValue(10);
  SetValue(40);

  SetLabel("Installing Database Server....");
  WriteSetupIss();
  SetValue(60);
  if (!ServerMarkerPresent()) InstallDatabaseServer();

  SetLabel("Starting Server....");
  StartServer();
  SetValue(70);

  SetLabel("Copying databases....");
  CopyDatabaseFiles();
  SetValue(90);

  SetLabel("Installing ODBC Driver....");
  CopyDriverFiles();
  SetValue(95);
  RegisterODBCDriver();

  SetLabel("Performing Post Installation Steps....");
  StartProgram(platform_.processes(),
               CommandLine(settings_.mediaFolder + "tools\\PostInstall.exe", kStartSwitch),
               kSwShowMinimized, "Start the post-installation program");
  SetValue(100);

  platform_.files().DeleteFileA(kResponseFile);  // errors ignored: it may be gone already
  // Once for everything written, so that the box below holds even after a power loss.
  ThrowIfFailed(platform_.files().FlushWrittenFiles(), "Save the installed files to the disk",
                settings_.installDrive + "\\");
  try {
    ui::ShowMessage(platform_.ui(), "Installation Completed", kProgramTitle, ui::kMbOk);
  } catch (const std::exception&) {
    // The installation is complete whether or not the box could be shown.
  }
}

void Installation::SetLabel(const std::string& text) { progress_.SetLabel(text); }

void Installation::SetValue(int value) { progress_.SetValue(value); }

bool Installation::ServerMarkerPresent() {
  const std::string marker = settings_.installDrive + kServerMarker;
  std::string name;
  ThrowIfFailed(platform_.files().LookupEntry(marker, &name), "Look for the database server",
                marker);
  return !name.empty();
}

// The installer tells nothing but the folder it creates last. Its process is watched only so
// that an installer that ends without that folder does not leave the wizard waiting forever; an
// installer the watch has never seen running (a platform family it does not know, a process it
// cannot open, an installer that hands over to another process at once) proves nothing by its
// absence, so it is waited for by the folder alone.
void Installation::InstallDatabaseServer() {
  const std::string commandLine = CommandLine(settings_.databaseInstallerFolder + "\\setup.exe",
                                              std::string("-s -f1") + kResponseFile);
  const DWORD installer = StartProgram(platform_.processes(), commandLine, kSwHide,
                                       "Start the database server installer");
  bool seenRunning = false;
  std::optional<std::chrono::steady_clock::time_point> endedAt;
  while (!ServerMarkerPresent()) {
    platform_.ui().ProcessPendingEvents();  // waits up to 50 ms for an event: no busy loop
    if (!endedAt) {
      if (IsProcessRunning(platform_.sysinfo(), platform_.processes(), installer)) {
        seenRunning = true;
        continue;
      }
      if (!seenRunning) continue;
      endedAt = options_.now();
    }
    if (options_.now() - *endedAt >= options_.installerGrace) {
      throw Error(InstallerEndedWithoutMarker(), commandLine, kErrorPathNotFound);
    }
  }
}

std::string Installation::InstallerEndedWithoutMarker() const {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(options_.installerGrace).count();
  return "Install the database server: the installer was seen running and has ended, but " +
         settings_.installDrive + kServerMarker + " did not appear within " +
         std::to_string(seconds) + " seconds of its end";
}

void Installation::StartServer() {
  const std::string adminTool = settings_.installDrive + "\\mysql\\bin\\winmysqladmin.exe";
  StartProgram(platform_.processes(), CommandLine(adminTool), kSwHide,
               "Start the database server's administration tool");
  // Whatever an earlier installation or the user registered there is kept.
  if (registry_.ReadRegString(kHkeyLocalMachine, kRunKey, kAdminRunValue).empty()) {
    registry_.WriteRegString(kHkeyLocalMachine, kRunKey, kAdminRunValue, adminTool);
  }
}

void Installation::CopyDatabaseFiles() {
  Files& files = platform_.files();
  const std::string folder = settings_.installDrive + kDatabaseFolder;
  // Errors ignored: it may exist from an earlier installation. Not a full disk, though.
  ThrowIfDiskFull(files.CreateDirectoryA(folder), "Create the database folder", folder);

  const std::string source = settings_.mediaFolder + "Source\\";
  std::vector<std::string> names;
  ThrowIfFailed(files.ListOrdinaryFiles(source + "*.*", &names), "List the database files",
                source + "*.*");
  // Before anything is copied: such a file would be read from or written to a device, or to
  // another file, in its place, and the database would be short of it.
  for (const std::string& name : names) {
    if (IsDeviceOrStrippedName(name)) {
      throw Error("Check the name of the database file", source + name, kErrorInvalidName);
    }
  }
  for (const std::string& name : names) {
    const std::string target = folder + "\\" + DatabaseFileName(name);
    // Errors ignored, as a missing target stops below; but a full disk stops here, or an old
    // file of an earlier installation would pass for the new one. So does a listed file that
    // can no longer be read (the medium taken out, a read error): only a failure at the
    // destination is let pass.
    const DWORD copied = files.CopyFileA(source + name, target);
    ThrowIfDiskFull(copied, "Copy the database file", target);
    if (copied != kErrorSuccess) {
      ThrowIfFailed(files.ReadThrough(source + name), "Read the database file", source + name);
    }
    ThrowIfFailed(files.SetFileAttributesA(target, kFileAttributeNormal),
                  "Set the attributes of the database file", target);
    platform_.ui().ProcessPendingEventsNoWait();  // never waits: the copy goes on at once
  }
}

void Installation::CopyDriverFiles() {
  for (const DriverFile& file : kDriverFiles) {
    // Errors ignored, each file by itself: the driver is registered all the same. A full disk
    // ends the installation instead.
    const std::string target = QuerySystemFolder(platform_.sysinfo()) + file.target;
    ThrowIfDiskFull(
        CopyWithNormalAttributes(platform_.files(), settings_.mediaFolder + file.source, target),
        "Copy the ODBC driver file", target);
  }
}

}  // namespace zenlo
