// The wizard window's layout table and the fixed texts that its page logic uses.
#pragma once

#include <vector>

#include "platform/ui.h"

namespace zenlo {

inline constexpr char kWindowTitle[] = "Zenlo 2.8 Server Installation Wizard";
inline constexpr char kStepSuffix[] = " - Step ";
inline constexpr char kNextCaption[] = "&Next >";
inline constexpr char kFinishCaption[] = "&Finish";
inline constexpr char kGateMessage[] = "Please run setup.exe to install Zenlo 2.8 Server";
inline constexpr char kCancelQuestion[] =
    "Are you sure you want to cancel Zenlo Server installation?";
inline constexpr char kDefaultDrive[] = "C:\\";
inline constexpr char kReadmeFile[] = "Readme.txt";

// The names of the controls that code refers to, the layout table's among them, so that a
// rename is one edit that the compiler checks everywhere.
namespace control {
inline constexpr char kCmdHelp[] = "CmdHelp";
inline constexpr char kCmdBack[] = "CmdBack";
inline constexpr char kCmdNext[] = "CmdNext";
inline constexpr char kCmdCancel[] = "CmdCancel";
inline constexpr char kTxtLicense[] = "TxtLicense";
inline constexpr char kOptLicenseAccept[] = "OptLicenseAccept";
inline constexpr char kOptLicenseReject[] = "OptLicenseReject";
inline constexpr char kTxtUserName[] = "TxtUserName";
inline constexpr char kTxtOrganization[] = "TxtOrganization";
inline constexpr char kOptInstallDefault[] = "OptInstallDefault";
inline constexpr char kOptInstallCustom[] = "OptInstallCustom";
inline constexpr char kDrive1[] = "Drive1";
inline constexpr char kFraInstallProgress[] = "FraInstallProgress";
inline constexpr char kLblInstallProgress[] = "LblInstallProgress";
inline constexpr char kPr[] = "Pr";
}  // namespace control

// Pages are the frames FraWizard(0) to FraWizard(kLastPage).
inline constexpr int kLastPage = 3;

// Names of the embedded resources that the layout refers to.
inline constexpr char kBannerResource[] = "banner";
inline constexpr char kIconResource[] = "icon";  // plus "icon-16" for the small size
inline constexpr char kLicenseResource[] = "license";

// The window itself: caption, client area, font and icon.
platform::ui::WindowDef FrmMainWindowDef();
// Every control of the window, containers before what they contain. All four pages are
// visible here; loading the window leaves only the first one shown.
const std::vector<platform::ui::ControlDef>& FrmMainLayout();

}  // namespace zenlo
