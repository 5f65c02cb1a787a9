// The stand-ins' machine on Linux: the emulated machine. Only POSIX calls live here.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix_platform.h"
#include "standin_machine.h"

namespace standin {

namespace {
// Taken at start-up: once the starter ends this program is handed to another parent, and that
// one must never be the target.
const pid_t starter = ::getppid();
}  // namespace

std::unique_ptr<platform::Platform> OpenMachine(int argc, char** argv) {
  platform::posix::Options options;
  options.hostArguments.assign(argv + std::min(argc, 1), argv + argc);
  return platform::posix::OpenPlatform(options);
}

std::string AppendToLog(const std::string& line) {
  const std::string log = (platform::posix::DefaultMachineFolder() / "standins.log").string();
  const std::string text = line + "\n";
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot open " + log + ": " + std::strerror(errno);
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int error = errno;
  ::close(fd);
  return whole ? "" : "cannot append to " + log + ": " + std::strerror(error);
}

void EndStarter() {
  if (starter > 1 && ::getppid() == starter) ::kill(starter, SIGKILL);
}

}  // namespace standin
