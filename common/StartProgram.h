// Starting outside programs: quoted program paths, and failures raised for the error report.
#pragma once

#include <string>

#include "platform/process.h"

namespace zenlo {

// The program path in quotes, then the arguments as they are. Quoting keeps blanks in the path
// from making the platform start a program named by a shorter prefix (a planted
// "D:\Program.exe", say).
std::string CommandLine(const std::string& program, const std::string& arguments = {});

// Starts the command line without waiting and returns the process id; a program that cannot be
// started raises platform::Error naming `operation` and the command line.
platform::DWORD StartProgram(platform::Processes& processes, const std::string& commandLine,
                             int showCommand, const std::string& operation);

}  // namespace zenlo
