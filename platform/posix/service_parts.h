// The services of the emulated machine, each over the machine parts it needs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hive.h"
#include "machine.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace platform::posix {

std::unique_ptr<Registry> MakeRegistry(Hive& hive);
std::unique_ptr<Files> MakeFiles(const Machine& machine);
// Reads ZENLO_USER_NAME, ZENLO_COMPUTER_NAME and ZENLO_PLATFORM_ID now; throws platform::Error
// for a ZENLO_PLATFORM_ID that is not a number.
std::unique_ptr<SysInfo> MakeSysInfo();

struct ProcessOptions {
  std::filesystem::path programPath;  // the running program's host file
  std::string argumentText;           // what ArgumentText() reports
};
std::unique_ptr<Processes> MakeProcesses(const Machine& machine, ProcessOptions options);

// The argument text of the running program: ZENLO_ARGUMENT_TEXT when its starter handed one
// down (taken out of the environment, so it does not reach this program's own children), else
// the host arguments joined by the Windows quoting rules.
std::string TakeArgumentText(const std::vector<std::string>& hostArguments);
// How the running program's starter asked its first window to be shown: ZENLO_SHOW when the
// machine's process start handed it down (kept, as the machine's own programs read it too),
// else kSwShowNormal.
int StartupShowCommand();

}  // namespace platform::posix
