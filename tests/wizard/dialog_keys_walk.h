// The walk of the wizard's dialog keys that every window backend must take alike.
#pragma once

#include <string>

#include "FrmMain.h"

namespace zenlo::testing {

// One key as xdotool names it, and where it leaves the wizard.
struct KeyStep {
  const char* key;       // "Tab", "shift+Tab", "Up", "alt+c" ...
  const char* focus;     // the control with the focus; nullptr: none
  const char* selected;  // an option button selected afterwards; nullptr: not checked
  int page;
  const char* drive = nullptr;  // the drive list's current drive; nullptr: not checked
};

// From the welcome page with the focus on Next: each option group is one Tab stop (its selected
// option), the arrows move the license and install-type choices within their group, and on the
// setup-information page Alt+C, shared by Cancel and Custom, moves the focus between the two
// without pressing either.
inline constexpr KeyStep kDialogKeysWalk[] = {
    {"Return", nullptr, "OptLicenseReject", 1},  // Next disabled: the focus with no control
    {"Tab", "CmdBack", nullptr, 1},
    {"Tab", "CmdCancel", nullptr, 1},
    {"Tab", "CmdHelp", nullptr, 1},
    {"Tab", "OptLicenseReject", nullptr, 1},
    {"Tab", "TxtLicense", nullptr, 1},  // the group was one stop
    {"shift+Tab", "OptLicenseReject", nullptr, 1},
    {"Up", "OptLicenseAccept", "OptLicenseAccept", 1},
    {"Down", "OptLicenseReject", "OptLicenseReject", 1},
    {"Right", "OptLicenseAccept", "OptLicenseAccept", 1},  // wrapping
    {"Return", nullptr, "OptInstallDefault", 2},           // Next, enabled by the accepted license
    {"Tab", "CmdNext", nullptr, 2},
    {"Tab", "CmdBack", nullptr, 2},
    {"Tab", "CmdCancel", nullptr, 2},
    {"Tab", "CmdHelp", nullptr, 2},
    {"Tab", "TxtUserName", nullptr, 2},
    {"Tab", "TxtOrganization", nullptr, 2},
    {"Tab", "OptInstallDefault", nullptr, 2},
    {"Tab", "CmdNext", nullptr, 2},  // neither Custom nor the disabled drive list is a stop
    {"shift+Tab", "OptInstallDefault", nullptr, 2},
    {"alt+c", "OptInstallCustom", "OptInstallDefault", 2},
    {"alt+c", "CmdCancel", "OptInstallDefault", 2},
    {"alt+c", "OptInstallCustom", "OptInstallDefault", 2},
    {"Up", "OptInstallDefault", "OptInstallDefault", 2},
    {"Down", "Drive1", "OptInstallCustom", 2, "C:"},  // Custom's choice hands the focus on
    {"Down", "Drive1", "OptInstallCustom", 2, "D:"},  // in a list the arrows are the list's
    {"Up", "Drive1", "OptInstallCustom", 2, "C:"},
    {"shift+Tab", "OptInstallCustom", "OptInstallCustom", 2},
};

// Whether the wizard stands where the step leaves it; otherwise says where it stands.
inline std::string Mismatch(FrmMain& form, const KeyStep& step) {
  platform::ui::Window& window = form.window();
  const std::string focus = window.focus() ? window.focus()->name() : "none";
  const bool selected = !step.selected || window[step.selected].selected();
  const std::string& drive = window["Drive1"].drive();
  if (focus == (step.focus ? step.focus : "none") && selected && form.pageIndex() == step.page &&
      (!step.drive || drive == step.drive)) {
    return {};
  }
  return "focus " + focus + ", page " + std::to_string(form.pageIndex()) + ", drive " + drive +
         (selected ? "" : std::string(", ") + step.selected + " not selected");
}

}  // namespace zenlo::testing
