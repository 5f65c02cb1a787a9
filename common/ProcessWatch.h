// The process watch: whether a process with a given id still exists.
#pragma once

#include "platform/process.h"
#include "platform/sysinfo.h"

namespace zenlo {

// Decides anew on each call from the platform family: a snapshot search on the 9x family, a
// read of the first module on the NT family (a process that opens but whose modules cannot be
// read yet, as right after its start, is running), false on any other. Every snapshot and process
// handle it opens is closed before it returns. A PSAPI entry point that cannot be bound
// raises platform::Error.
bool IsProcessRunning(platform::SysInfo& sysinfo, platform::Processes& processes,
                      platform::DWORD processId);

}  // namespace zenlo
