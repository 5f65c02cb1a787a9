// What the version query and the process-status calls report on a machine that is not Windows
// itself (the fake and the emulated machine), so both report the same.
#pragma once

#include "platform/process.h"
#include "platform/sysinfo.h"

namespace platform::rules {

// GetVersionExA: a record whose size field is not 148 is refused (kFalse); otherwise it is
// filled for the family `platformId`, with a plausible release of it (callers read only the
// family): 5.1.2600 for NT, 4.10.2222 for the others.
BOOL FillVersionRecord(DWORD platformId, OSVERSIONINFOA* info);

// Every process has one module, its program, loaded at the usual base of a program image.
inline constexpr HMODULE kModuleBase = 0x00400000;

// PsapiEnumProcessModules of a process that still runs: the one module when it fits in `cb`
// bytes, and the bytes needed for all modules.
BOOL FillModuleList(HMODULE* modules, DWORD cb, DWORD* cbNeeded);
// PsapiGetModuleInformation of a process that still runs: kFalse for another module or a record
// too small.
BOOL FillModuleInformation(HMODULE module, MODULEINFO* info, DWORD cb);

}  // namespace platform::rules
