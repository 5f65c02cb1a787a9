// The launcher's fixed sequence: two boxes, two copies, regsvr32, SetupOnce, the data-access
// installer and its wait, the wizard, SetupOnce removed.
#include "modMain.h"

#include <exception>
#include <string>

#include "Handover.h"
#include "NormalCopy.h"
#include "ProcessWatch.h"
#include "ProgramMain.h"
#include "StartProgram.h"
#include "SystemFolders.h"
#include "modRegistry.h"
#include "platform/error.h"

namespace zenlo::modMain {

using namespace platform;

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kWizardFile[] = "Zenlo Server.exe";

std::string AnnouncementText() {
  return std::string("Setup will install Microsoft Data Access Components Now ") + kCrLf + kCrLf +
         "If it asks to reboot your machine after this install, you should do so." + kCrLf +
         "Server installation will be continued automatically once the machine is booted again.";
}

// Both folders are asked afresh for every path: the launcher carries no value between steps
// except the installer's process id.
std::string MediaFolder(Platform& platform) {
  return AppendBackslash(platform.processes().ProgramFolder());
}

std::string SystemFolder(Platform& platform) {
  return AppendBackslash(QuerySystemFolderBare(platform.sysinfo()));
}

// One support file into the system folder, replaceable by a later installation. Any failure,
// also while forming the paths, only abandons this copy: the wizard can still run with the
// files a previous run left. A full disk is the exception: nothing after it could be installed
// either.
void CopySupportFile(Platform& platform, const char* mediaPath, const char* systemName) {
  std::string to;
  DWORD code = kErrorSuccess;
  try {
    const std::string from = MediaFolder(platform) + mediaPath;
    to = SystemFolder(platform) + systemName;
    code = CopyWithNormalAttributes(platform.files(), from, to);
  } catch (const std::exception&) {
    return;
  }
  ThrowIfDiskFull(code, "Copy the support file", to);
}

std::string RegisterControlCommand(Platform& platform) {
  return CommandLine(SystemFolder(platform) + "regsvr32",
                     "/s " + SystemFolder(platform) + "RICHTX32.OCX");
}

// What the platform runs at each logon until the value is gone: the wizard by its full path.
std::string ContinuationCommand(Platform& platform) {
  return CommandLine(MediaFolder(platform) + kWizardFile, kStartSwitch);
}

std::string InstallerCommand(Platform& platform) {
  return CommandLine(MediaFolder(platform) + "tools\\mdac_typ.exe");
}

// The bare name is found by the platform's program search in the launcher's own folder.
std::string WizardCommand() { return CommandLine(kWizardFile, kStartSwitch); }

}  // namespace

int Main(Platform& platform) {
  const int answer = ui::ShowMessage(
      platform.ui(), "This will install Server part Zenlo 2.8. Are you sure to continue?", kTitle,
      ui::kMbYesNo | ui::kMbIconQuestion);
  // Only a Yes goes on: Cancel (Esc, the close command), a box that could not be shown and any
  // other answer end it as No does.
  if (answer != ui::kIdYes) return kExitDeclined;
  ui::ShowMessage(platform.ui(), AnnouncementText(), kTitle, ui::kMbOk | ui::kMbIconInformation);

  CopySupportFile(platform, "Support\\MSVBVM60.DL_", "MSVBVM60.DLL");
  CopySupportFile(platform, "Support\\RICHTX32.OC_", "RICHTX32.OCX");
  StartProgram(platform.processes(), RegisterControlCommand(platform), kSwShowMinimized,
               "Register the rich-text control");

  modRegistry registry(platform.registry());
  registry.WriteRegString(kHkeyLocalMachine, kRunKey, kContinuationValue,
                          ContinuationCommand(platform));
  const DWORD installer = StartProgram(platform.processes(), InstallerCommand(platform), kSwHide,
                                       "Run the data-access installer");
  WaitUntilProcessEnds(platform, installer);

  StartProgram(platform.processes(), WizardCommand(), kSwShowNormal, "Start the wizard");
  registry.DeleteRegValue(kHkeyLocalMachine, kRunKey, kContinuationValue);
  return kExitNormal;
}

}  // namespace zenlo::modMain
