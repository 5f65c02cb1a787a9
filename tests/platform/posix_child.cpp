// A program for the process tests: reports what it was handed, then runs until told to end.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "posix_platform.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "<unset>";
}

}  // namespace

int main(int argc, char** argv) {
  platform::posix::Options options;
  options.hostArguments.assign(argv + 1, argv + argc);
  const auto services = platform::posix::OpenPlatform(options);

  std::string report = "text=" + services->processes().ArgumentText() + "\n";
  report += "argv=";
  for (int i = 1; i < argc; ++i) report += std::string(i > 1 ? "|" : "") + argv[i];
  report += "\nshow=" + Variable("ZENLO_SHOW") + "\n";
  report += "machine=" + Variable("ZENLO_MACHINE") + "\n";
  report += "folder=" + services->processes().ProgramFolder() + "\n";
  report += "handed-on=" + Variable("ZENLO_ARGUMENT_TEXT") + "\n";

  // Written aside and renamed, so the test never reads half a report.
  const std::string path = Variable("ZENLO_TEST_REPORT");
  if (path != "<unset>") {
    std::ofstream(path + ".part") << report;
    std::filesystem::rename(path + ".part", path);
  }
  const std::string hold = Variable("ZENLO_TEST_HOLD");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (hold != "<unset>" && !std::filesystem::exists(hold) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
