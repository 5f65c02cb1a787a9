// The wizard window's page logic: gate, Load, Next, Back, Cancel, Help, drive and license choices.
#include "FrmMain.h"

#include <string>
#include <vector>

#include "FrmMainLayout.h"
#include "Installation.h"
#include "ProgramMain.h"
#include "StartProgram.h"
#include "SystemFolders.h"
#include "TextCase.h"
#include "WizardProgress.h"
#include "platform/ui_resources.h"

namespace zenlo {

namespace ui = platform::ui;

namespace {

// The drive list shows "C:" for the platform's "C:\".
std::vector<std::string> DriveItems(const std::vector<std::string>& drives) {
  std::vector<std::string> items;
  for (std::string drive : drives) {
    while (!drive.empty() && drive.back() == '\\') drive.pop_back();
    items.push_back(std::move(drive));
  }
  return items;
}

std::string PageName(int index) { return "FraWizard(" + std::to_string(index) + ")"; }

// Marks the installation as running for as long as it runs, also when it leaves by a failure.
class InstallingScope {
 public:
  explicit InstallingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~InstallingScope() { flag_ = false; }
  InstallingScope(const InstallingScope&) = delete;
  InstallingScope& operator=(const InstallingScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

FrmMain::FrmMain(platform::Platform& platform, ModZenlo& settings, modRegistry& registry)
    : platform_(platform),
      settings_(settings),
      registry_(registry),
      window_(platform.ui(), FrmMainWindowDef(), FrmMainLayout()) {
  // The layout names the license by its resource; the box itself holds the markup.
  const std::string_view license = ui::ResourceBytes(kLicenseResource);
  if (!license.empty()) Ctl(control::kTxtLicense).SetText(std::string(license));
  ConnectEvents();
}

void FrmMain::ConnectEvents() {
  Ctl(control::kCmdNext).onClick = Handler(&FrmMain::Next);
  Ctl(control::kCmdBack).onClick = Handler(&FrmMain::Back);
  Ctl(control::kCmdCancel).onClick = Handler(&FrmMain::Cancel);
  Ctl(control::kCmdHelp).onClick = Handler(&FrmMain::Help);
  Ctl(control::kOptInstallDefault).onClick = Handler(&FrmMain::DefaultDriveChoice);
  Ctl(control::kOptInstallCustom).onClick = Handler(&FrmMain::CustomDriveChoice);
  Ctl(control::kOptLicenseAccept).onClick = Handler(&FrmMain::LicenseAccepted);
  Ctl(control::kOptLicenseReject).onClick = Handler(&FrmMain::LicenseRejected);
  const auto help = Handler(&FrmMain::Help);
  window_.onKeyDown = [help](int keyCode) {
    if (keyCode == ui::kKeyF1) help();
  };
  window_.onCloseRequest = [this] { return CloseRequested(); };
}

std::function<void()> FrmMain::Handler(void (FrmMain::*handler)()) {
  return [this, handler] { (this->*handler)(); };
}

ui::Control& FrmMain::Page(int index) { return window_[PageName(index)]; }

bool FrmMain::Load() {
  if (UpperCase(platform_.processes().ArgumentText()) != kStartSwitch) {
    ui::ShowMessage(platform_.ui(), kGateMessage, kProgramTitle, ui::kMbOk | ui::kMbIconHand);
    return false;
  }
  settings_.windowsFolder = QueryWindowsFolder(platform_.sysinfo());
  settings_.mediaFolder = AppendSeparator(platform_.processes().ProgramFolder());
  settings_.databaseInstallerFolder = settings_.mediaFolder + "DBServer";
  window_.SetCaption(kWindowTitle);
  pageIndex_ = 0;
  Page(0).SetVisible(true);
  Ctl(control::kDrive1).SetItems(DriveItems(platform_.files().GetLogicalDrives()));
  Ctl(control::kOptInstallDefault).Select();
  for (int index = 1; index <= kLastPage; ++index) Page(index).SetVisible(false);
  Ctl(control::kTxtUserName).SetText(ProperCase(QueryUserName(platform_.sysinfo())));
  Ctl(control::kTxtOrganization).SetText(ProperCase(QueryComputerName(platform_.sysinfo())));
  return true;
}

void FrmMain::Show() { window_.Show(); }

void FrmMain::ShowPage(int index) {
  Page(pageIndex_).SetVisible(false);
  pageIndex_ = index;
  Page(pageIndex_).SetVisible(true);
}

void FrmMain::ApplyCaptionRule() {
  std::string caption = kWindowTitle;
  if (pageIndex_ != 0) caption += kStepSuffix + std::to_string(pageIndex_);
  window_.SetCaption(std::move(caption));
}

void FrmMain::Next() {
  ui::Control& next = Ctl(control::kCmdNext);
  if (pageIndex_ + 1 <= kLastPage) ShowPage(pageIndex_ + 1);
  if (next.text() != kNextCaption) {
    Finish();
    return;
  }
  ApplyCaptionRule();
  if (pageIndex_ == 1 && !Ctl(control::kOptLicenseAccept).selected()) {
    Ctl(control::kOptLicenseReject).Select();
    next.SetEnabled(false);
  } else if (pageIndex_ == kLastPage) {
    settings_.installDrive = Ctl(control::kDrive1).drive().substr(0, 2);
    next.SetText(kFinishCaption);
  }
  Ctl(control::kCmdBack).SetEnabled(true);
}

void FrmMain::Back() {
  // CmdBack is disabled on the first page; this keeps the page index in range regardless.
  if (pageIndex_ == 0) return;
  ShowPage(pageIndex_ - 1);
  ui::Control& next = Ctl(control::kCmdNext);
  next.SetEnabled(true);
  next.SetText(kNextCaption);
  if (pageIndex_ == 0) Ctl(control::kCmdBack).SetEnabled(false);
  ApplyCaptionRule();
}

void FrmMain::Cancel() {
  const int answer = ui::ShowMessage(platform_.ui(), kCancelQuestion, kProgramTitle,
                                     ui::kMbYesNo | ui::kMbIconExclamation);
  if (answer == ui::kIdYes) window_.Close();
}

void FrmMain::Help() {
  // Notepad by its bare name is searched in the wizard's own folder first, so a Notepad.exe on
  // the medium runs here instead of the system's. That gives the medium nothing it has not got:
  // its own programs (the data-access installer, the database server installer, the
  // post-installation program) run anyway, with the same rights.
  try {
    StartProgram(platform_.processes(), "Notepad " + settings_.mediaFolder + kReadmeFile,
                 platform::kSwShowNormal, "Open the Readme in Notepad");
  } catch (const platform::Error& error) {
    // A viewer that cannot start is no reason to end the installation: report it and stay.
    ui::ShowMessage(platform_.ui(), "The Readme cannot be shown.\r\n\r\n" + ErrorDetails(error),
                    kProgramTitle, ui::kMbOk | ui::kMbIconHand);
  }
}

// The installation lets the window process events while it waits; closing the window under it
// would leave a half-done installation behind a vanished window.
bool FrmMain::CloseRequested() { return !installing_; }

void FrmMain::DefaultDriveChoice() {
  ui::Control& drive = Ctl(control::kDrive1);
  drive.SetBackColor(ui::kColorButtonFace);
  drive.SetEnabled(false);
  drive.SetDrive(kDefaultDrive);
}

void FrmMain::CustomDriveChoice() {
  ui::Control& drive = Ctl(control::kDrive1);
  drive.SetBackColor(ui::kColorWhite);
  drive.SetEnabled(true);
  drive.SetFocus();  // so that the user can pick a drive at once
}

void FrmMain::LicenseAccepted() { Ctl(control::kCmdNext).SetEnabled(true); }

void FrmMain::LicenseRejected() { Ctl(control::kCmdNext).SetEnabled(false); }

void FrmMain::Finish() {
  {
    InstallingScope installing(installing_);
    WizardProgress progress(window_);
    Installation(platform_, progress, settings_, registry_).RunInstallation();
  }
  registry_.DeleteRegValue(platform::kHkeyLocalMachine, kRunKey, kContinuationValue);
  finished_ = true;
  window_.Close();
}

int RunWizard(platform::Platform& platform) {
  ModZenlo settings;
  modRegistry registry(platform.registry());
  FrmMain form(platform, settings, registry);
  if (!form.Load()) return kExitGate;
  form.Show();
  // A failure is reported while the window still stands: the box is the window's own, and the
  // window goes only once the box is closed.
  return RunGuarded(platform, kProgramTitle, [&form](platform::Platform& shown) {
    shown.ui().Run();
    return form.finished() ? kExitNormal : kExitDeclined;
  });
}

}  // namespace zenlo
