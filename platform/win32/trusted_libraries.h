// Restricting where the program loads libraries from: the system folder, never its own folder.
#pragma once

namespace platform::win32 {

// Makes the system folder the only place implicit library loads search, so that a DLL planted
// beside the program (a CD copied to a shared folder, a download folder) is never loaded. Call
// it first thing in the program; safe to call again.
void RestrictLibrarySearchToSystemFolder();

}  // namespace platform::win32
