// Shared set-up of the emulated machine's tests: a private machine folder and running programs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posix_platform.h"
#include "scratch_folder.h"

namespace posix_test {

namespace fs = std::filesystem;

using TempFolder = zenlo::testing::ScratchFolder;

// Writes a host file, making its folders.
void PutFile(const fs::path& path, const std::string& bytes);
std::string FileBytes(const fs::path& path);

// A machine of its own for each test, created by opening it, with drive D: mapped to `media`.
class MachineTest : public ::testing::Test {
 protected:
  MachineTest();

  platform::posix::Options MachineOptions() const;
  std::unique_ptr<platform::posix::PosixPlatform> Open() const;
  platform::posix::PosixPlatform& services() { return *services_; }
  fs::path DriveC() const { return machine / "drives" / "c"; }

  TempFolder temp;
  fs::path machine;
  fs::path media;  // drive D:
  std::unique_ptr<platform::posix::PosixPlatform> services_;
};

// Polls `done` every few milliseconds until it holds or `limit` has passed.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(30));

struct CommandResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs a host program to its end with the test's environment plus `environment` ("NAME=value").
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {});

// Sets an environment variable for the scope of a test and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);  // value nullptr: unset
  ~ScopedVariable();

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace posix_test
