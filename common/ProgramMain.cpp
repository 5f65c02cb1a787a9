// The top level shared by both programs: uncaught failures become the error report.
#include "ProgramMain.h"

#include <iostream>

namespace zenlo {

std::string ErrorDetails(const platform::Error& error) {
  std::string text = "Step: " + error.operation() + "\r\n";
  if (!error.subject().empty()) text += "Path: " + error.subject() + "\r\n";
  return text + "Error " + std::to_string(error.code()) + ": " +
         platform::DescribeError(error.code());
}

std::string ErrorReportText(const std::string& program, const platform::Error& error) {
  return program + " cannot continue.\r\n\r\n" + ErrorDetails(error);
}

int RunGuarded(platform::Platform& platform, const std::string& title,
               const std::function<int(platform::Platform&)>& body) {
  std::string report;
  try {
    return body(platform);
  } catch (const platform::Error& error) {
    report = ErrorReportText(title, error);
  } catch (const std::exception& error) {
    report = title + " cannot continue.\r\n\r\nError: " + error.what();
  }
  std::cerr << report << "\n";
  platform::ui::ShowMessage(platform.ui(), report, title,
                            platform::ui::kMbOk | platform::ui::kMbIconHand);
  return kExitErrorReport;
}

int RunStartedProgram(platform::Platform& platform, const std::string& title,
                      const std::function<int(platform::Platform&)>& body) {
  return RunGuarded(platform, title, [&](platform::Platform& started) {
    started.processes().ProgramFolder();  // throws when the folder has no Windows name
    return body(started);
  });
}

}  // namespace zenlo
