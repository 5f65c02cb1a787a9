// The programs' entry on the host platform. Kept apart from RunStartedProgram so that tests running
// a program's body on the fake need not link the host platform.
#include <memory>

#include "ProgramMain.h"

namespace zenlo {

int RunProgram(int argc, char** argv, const std::string& title,
               const std::function<int(platform::Platform&)>& body) {
  std::unique_ptr<platform::Platform> host;
  try {
    host = platform::OpenHostPlatform(argc, argv);
  } catch (const std::exception& error) {
    // The machine could not be opened (its hive's disk full, say): the windows alone show it.
    const std::string report = ErrorReportText(title, error);
    std::unique_ptr<platform::ui::Backend> ui;
    try {
      ui = platform::OpenHostUi();
    } catch (const std::exception&) {
    }
    return ShowErrorReport(ui.get(), title, report);
  }
  return RunStartedProgram(*host, title, body);
}

}  // namespace zenlo
