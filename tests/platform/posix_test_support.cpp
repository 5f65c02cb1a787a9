// Shared set-up of the emulated machine's tests: a private machine folder and running programs.
#include "posix_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "machine.h"

extern char** environ;

namespace posix_test {

// Members are built in declaration order, so temp exists before machine and media take paths
// inside it. The platform is opened before drive D: is mapped, so the mapping lands in the machine
// that opening creates.
MachineTest::MachineTest() : machine(temp.path() / "machine"), media(temp.path() / "media") {
  fs::create_directories(media);
  services_ = Open();
  platform::posix::MapDrive(platform::posix::Machine(machine), 'D', media);
}

platform::posix::Options MachineTest::MachineOptions() const {
  platform::posix::Options options;
  options.machineFolder = machine;
  return options;
}

std::unique_ptr<platform::posix::PosixPlatform> MachineTest::Open() const {
  return platform::posix::OpenPlatform(MachineOptions());
}

void PutFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  // A missing or empty file gives an empty string: no characters are inserted, and only the string
  // stream's failbit is set.
  bytes << file.rdbuf();
  return bytes.str();
}

// done is tested before the clock, so a condition already true returns true even with a zero
// limit, and after the deadline one last test follows the final sleep.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
  // Output goes to files rather than pipes, so nothing needs draining while waitpid blocks; both
  // files are read before outputs leaves scope.
  TempFolder outputs;
  const fs::path out = outputs.path() / "out", err = outputs.path() / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
  // posix_spawn takes char* arrays, so the strings are copied into vectors that outlive the spawn,
  // and args and envp point into them.
  std::vector<std::string> texts = argv;
  // The additions come first: a lookup takes the first entry of a name.
  std::vector<std::string> variables = environment;
  for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
  std::vector<char*> args, envp;
  for (std::string& text : texts) args.push_back(text.data());
  args.push_back(nullptr);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  CommandResult result;
  // args[0] is used as a path with no PATH search, so argv must start with the program's path.
  const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return result;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program ended by a signal gets -1, which no exit status from 0 to 255 can equal; a failed
  // spawn also leaves -1, with empty outputs.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = FileBytes(out);
  result.err = FileBytes(err);
  return result;
}

// The old value is copied first because setenv or unsetenv may invalidate the pointer getenv
// returned.
ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedVariable::~ScopedVariable() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace posix_test
