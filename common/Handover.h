// What the launcher and the wizard agree on: the start switch and the continuation value.
#pragma once

namespace zenlo {

// The whole argument text the wizard accepts; the launcher and the installation pass it on.
inline constexpr char kStartSwitch[] = "/S:R7KP25HW41";
// The Run key whose values the platform starts at each logon.
inline constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The value that restarts the wizard after a reboot until an installation has finished.
inline constexpr char kContinuationValue[] = "SetupOnce";

}  // namespace zenlo
