// The wizard's installation settings, set when the window loads and read by the installation.
#pragma once

#include <string>

#include "Handover.h"

namespace zenlo {

inline constexpr char kProgramTitle[] = "Zenlo Server";

struct ModZenlo {
  std::string windowsFolder;            // ends in a separator
  std::string mediaFolder;              // the program's folder, ends in a separator
  std::string databaseInstallerFolder;  // media folder + "DBServer", no trailing separator
  std::string installDrive;             // "C:"; empty until the last page is first reached
};

}  // namespace zenlo
