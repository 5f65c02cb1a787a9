// The programs' entry on the host platform. Kept apart from RunStartedProgram so that tests running
// a program's body on the fake need not link the host platform.
#include <iostream>
#include <memory>

#include "ProgramMain.h"

namespace zenlo {

int RunProgram(int argc, char** argv, const std::string& title,
               const std::function<int(platform::Platform&)>& body) {
  std::unique_ptr<platform::Platform> host;
  try {
    host = platform::OpenHostPlatform(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << title << ": " << error.what() << "\n";
    return kExitErrorReport;
  }
  return RunStartedProgram(*host, title, body);
}

}  // namespace zenlo
