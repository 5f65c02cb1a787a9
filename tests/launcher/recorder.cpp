// Test program that plays the wizard (or regsvr32) on the emulated machine: it appends
// "<own file name>: <argument text>" to the file named by ZENLO_TEST_RECORD and ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "posix_platform.h"

int main(int argc, char** argv) {
  const char* record = std::getenv("ZENLO_TEST_RECORD");
  if (record == nullptr) {
    std::cerr << "recorder: ZENLO_TEST_RECORD is not set\n";
    return 2;
  }
  platform::posix::Options options;
  options.hostArguments.assign(argv + 1, argv + argc);
  const auto services = platform::posix::OpenPlatform(options);
  const std::string argumentText = services->processes().ArgumentText();
  // The name it was started as: copies of this program stand in for several programs.
  const std::string name = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  std::ofstream(record, std::ios::app) << name << ": " << argumentText << "\n";
  return 0;
}
