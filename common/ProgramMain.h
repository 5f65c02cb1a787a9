// The top level shared by both programs: exit statuses and the error report.
#pragma once

#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/platform.h"

namespace zenlo {

// Exit statuses, the same for both programs (documented in the README).
enum ExitStatus : int {
  kExitNormal = 0,       // the wizard after Finish, the launcher after handing over
  kExitDeclined = 1,     // No, Cancel or the close box
  kExitErrorReport = 2,  // a failure that no step caught ended the program
  kExitGate = 3,         // the wizard was started without its start switch
};

// The failed step, its path or command line, and the error, one line each.
std::string ErrorDetails(const platform::Error& error);
// The text of the error report: the program cannot go on, then the details.
std::string ErrorReportText(const std::string& program, const std::exception& error);

// Shows the report in its message box (when `ui` is set and can show it) and on stderr;
// returns kExitErrorReport.
int ShowErrorReport(platform::ui::Backend* ui, const std::string& title, const std::string& report);

// Runs a program's body on the given platform; a failure that no step caught is shown as the
// error report (titled `title`) and ends the program with kExitErrorReport.
int RunGuarded(platform::Platform& platform, const std::string& title,
               const std::function<int(platform::Platform&)>& body);

// RunGuarded, once the program's own folder is known to have a Windows name: a program started
// from a folder the machine cannot name (an emulated machine's host folder named with a quote,
// a backslash ...) stops with the error report before its first step.
int RunStartedProgram(platform::Platform& platform, const std::string& title,
                      const std::function<int(platform::Platform&)>& body);

// Opens the host platform, then RunStartedProgram. A machine that cannot be opened is reported in
// the same box, shown by the host's windows alone.
int RunProgram(int argc, char** argv, const std::string& title,
               const std::function<int(platform::Platform&)>& body);

}  // namespace zenlo
