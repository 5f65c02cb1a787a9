// The services of the Windows platform, each made on its own, and the conversions at the edge
// between the layer's names and <windows.h>.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace platform::win32 {

std::unique_ptr<Registry> MakeRegistry();
std::unique_ptr<Files> MakeFiles();
std::unique_ptr<SysInfo> MakeSysInfo();
std::unique_ptr<Processes> MakeProcesses();

// The show state the starter put in the start-up information; kSwShowNormal when it set none.
int StartupShowCommand();

// The thread's last Windows error as the layer's code.
DWORD LastError();

}  // namespace platform::win32
