// The top level shared by both programs: uncaught failures become the error report.
#include "ProgramMain.h"

#include <cstdio>

namespace zenlo {

std::string ErrorDetails(const platform::Error& error) {
  std::string text = "Step: " + error.operation() + "\r\n";
  if (!error.subject().empty()) text += "Path: " + error.subject() + "\r\n";
  return text + "Error " + std::to_string(error.code()) + ": " +
         platform::DescribeError(error.code());
}

std::string ErrorReportText(const std::string& program, const std::exception& error) {
  const auto* platformError = dynamic_cast<const platform::Error*>(&error);
  return program + " cannot continue.\r\n\r\n" +
         (platformError ? ErrorDetails(*platformError) : std::string("Error: ") + error.what());
}

int ShowErrorReport(platform::ui::Backend* ui, const std::string& title,
                    const std::string& report) {
  // Kept for scripts, and for a machine without a display. C's stdio, not iostreams: the iostreams
  // would bring the whole locale library into each program (about 700 KB of a 1.2 MB program).
  std::fprintf(stderr, "%s\n", report.c_str());
  try {
    if (ui)
      platform::ui::ShowMessage(*ui, report, title,
                                platform::ui::kMbOk | platform::ui::kMbIconHand);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: the error report could not be shown: %s\n", title.c_str(),
                 error.what());
  }
  return kExitErrorReport;
}

int RunGuarded(platform::Platform& platform, const std::string& title,
               const std::function<int(platform::Platform&)>& body) {
  std::string report;
  try {
    return body(platform);
  } catch (const std::exception& error) {
    report = ErrorReportText(title, error);
  }
  return ShowErrorReport(&platform.ui(), title, report);
}

int RunStartedProgram(platform::Platform& platform, const std::string& title,
                      const std::function<int(platform::Platform&)>& body) {
  return RunGuarded(platform, title, [&](platform::Platform& started) {
    started.processes().ProgramFolder();  // throws when the folder has no Windows name
    return body(started);
  });
}

}  // namespace zenlo
