// Stand-in for the database server's silent installer: reads its answers, lays out the server.
//
// Usage: setup.exe -s -f1<response file>      (Windows arguments, as the installer takes them)
// ZENLO_STANDIN_DELAY_MS  how long the "installation" takes (default 2000 ms)
//
// Under the szDir of the [SdAskDestPath-0] answers it keeps the response file as it read it
// (installer-received-Setup.iss), then after the delay creates bin\winmysqladmin.exe (a copy of
// the standin-winmysqladmin beside this program), data, and last Scripts, the folder the
// installer's caller watches for. Exit 0 when installed, 2 on bad arguments, 3 without a readable
// response file naming szDir, 4 when the server cannot be laid out.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/error.h"
#include "standin_machine.h"

namespace {

using platform::DWORD;

constexpr long kDefaultDelayMs = 2000;
constexpr int kExitUsage = 2;
constexpr int kExitNoResponseFile = 3;
constexpr int kExitNotInstalled = 4;

long DelayMs() {
  const char* text = std::getenv("ZENLO_STANDIN_DELAY_MS");
  if (text == nullptr || *text == '\0') return kDefaultDelayMs;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0) return kDefaultDelayMs;
  return value;
}

// The response file named by "-s -f1FILE"; empty when the arguments are anything else.
std::string ResponseFileOf(const std::string& argumentText) {
  const std::vector<std::string> arguments = platform::SplitArguments(argumentText);
  if (arguments.size() != 2 || arguments[0] != "-s") return {};
  if (!arguments[1].starts_with("-f1")) return {};
  return arguments[1].substr(3);
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The value of `key` in `[section]` of an INI-shaped text; empty when absent.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
  std::istringstream lines(text);
  bool inSection = false;
  for (std::string line; std::getline(lines, line);) {
    line = Trimmed(line);
    if (line.starts_with("[")) {
      inSection = line == "[" + section + "]";
    } else if (inSection) {
      const auto equals = line.find('=');
      if (equals != std::string::npos && Trimmed(line.substr(0, equals)) == key) {
        return Trimmed(line.substr(equals + 1));
      }
    }
  }
  return {};
}

// Creates the folder and every missing one above it; an existing folder is fine.
bool CreateFolders(platform::Files& files, const std::string& path) {
  for (auto at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    const std::string level = path.substr(0, at);
    const DWORD code = files.CreateDirectoryA(level);
    if (code != platform::kErrorSuccess && code != platform::kErrorAlreadyExists) return false;
    if (at == std::string::npos) return true;
  }
}

int Fail(int status, const std::string& what, const std::string& path, DWORD code) {
  std::cerr << "standin-dbserver-setup: " << what << " " << path << ": "
            << platform::DescribeError(code) << "\n";
  return status;
}

int Install(platform::Platform& machine) {
  const std::string responseFile = ResponseFileOf(machine.processes().ArgumentText());
  if (responseFile.empty()) {
    std::cerr << "usage: setup.exe -s -f1<response file>\n";
    return kExitUsage;
  }
  platform::Files& files = machine.files();
  std::string answers;
  if (const DWORD code = files.ReadFileBytes(responseFile, &answers)) {
    return Fail(kExitNoResponseFile, "cannot read the response file", responseFile, code);
  }
  const std::string folder = IniValue(answers, "SdAskDestPath-0", "szDir");
  if (folder.empty()) {
    std::cerr << "standin-dbserver-setup: no szDir in [SdAskDestPath-0] of " << responseFile
              << "\n";
    return kExitNoResponseFile;
  }
  if (!CreateFolders(files, folder)) {
    return Fail(kExitNotInstalled, "cannot create", folder, platform::kErrorPathNotFound);
  }
  const std::string received = folder + "\\installer-received-Setup.iss";
  if (const DWORD code = files.CopyFileA(responseFile, received)) {
    return Fail(kExitNotInstalled, "cannot keep the response file as", received, code);
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs()));

  const std::string tool = machine.processes().ProgramFolder() + "\\" + WINMYSQLADMIN_FILE;
  const std::string installedTool = folder + "\\bin\\winmysqladmin.exe";
  CreateFolders(files, folder + "\\bin");
  if (const DWORD code = files.CopyFileA(tool, installedTool)) {
    return Fail(kExitNotInstalled, "cannot install the administration tool from", tool, code);
  }
  for (const char* sub : {"\\data", "\\Scripts"}) {  // Scripts last: it means "installed"
    if (!CreateFolders(files, folder + sub)) {
      return Fail(kExitNotInstalled, "cannot create", folder + sub, platform::kErrorPathNotFound);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const auto machine = standin::OpenMachine(argc, argv);
    return Install(*machine);
  } catch (const std::exception& error) {
    std::cerr << "standin-dbserver-setup: " << error.what() << "\n";
    return kExitNotInstalled;
  }
}
