// The process watch: whether a process with a given id still exists.
#pragma once

#include "platform/platform.h"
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

// How long the pause between two looks of WaitUntilProcessEnds lasts at most.
inline constexpr platform::DWORD kWatchPauseMilliseconds = 1000;

// Returns once the watch no longer sees the process, processing pending events between two
// looks. Each pause ends as soon as the process ends, so the watch looks once a second and
// still sees the end at once; where the pause cannot wait on the process, the event processing's
// own wait (up to 50 ms) paces the looks instead.
void WaitUntilProcessEnds(platform::Platform& platform, platform::DWORD processId);

}  // namespace zenlo
