// The launcher's entry procedure: confirm, prepare the machine, run the data-access installer
// and hand over to the wizard.
#pragma once

#include "platform/platform.h"

namespace zenlo::modMain {

// The title of the launcher's boxes, its error report's among them.
inline constexpr char kTitle[] = "Setup";

// Runs the launcher's fixed sequence once and returns the exit status: kExitNormal after the
// hand-over, kExitDeclined when the user answers No. Only the two support-file copies swallow
// their failures; every other failure leaves as platform::Error for RunGuarded to report.
int Main(platform::Platform& platform);

}  // namespace zenlo::modMain
