// Starting outside programs: quoted program paths, and failures raised for the error report.
#include "StartProgram.h"

#include "platform/error.h"

namespace zenlo {

std::string CommandLine(const std::string& program, const std::string& arguments) {
  std::string line = "\"" + program + "\"";
  if (!arguments.empty()) line += " " + arguments;
  return line;
}

platform::DWORD StartProgram(platform::Processes& processes, const std::string& commandLine,
                             int showCommand, const std::string& operation) {
  platform::DWORD processId = 0;
  platform::ThrowIfFailed(processes.StartProcess(commandLine, showCommand, &processId), operation,
                          commandLine);
  return processId;
}

}  // namespace zenlo
