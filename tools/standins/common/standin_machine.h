// What the stand-ins of the outside programs need of the machine they run on, on every system.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace standin {

// The platform's services without windows: the emulated machine on Linux, Windows itself there.
// Throws platform::Error when the machine cannot be opened.
std::unique_ptr<platform::Platform> OpenMachine(int argc, char** argv);

// Appends one line (a trailing LF is added) to the stand-ins' log of the machine, in one write,
// so that lines of programs running at once never interleave: standins.log in the machine's
// folder on Linux, in the Windows folder on Windows. Returns an error text, empty on success.
std::string AppendToLog(const std::string& line);

// Ends the program that started this one at once, as a restart would (no clean-up of its own).
// Does nothing when that program has ended already.
void EndStarter();

}  // namespace standin
