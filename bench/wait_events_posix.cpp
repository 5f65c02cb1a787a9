// The waits benchmark's system pieces on Linux: the emulated machine's folders on the host.
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "wait_events.h"

namespace zenlo::bench {

namespace {

std::string HostMysqlFolder() {
  return std::string(std::getenv("ZENLO_MACHINE")) + "/drives/c/mysql";
}

}  // namespace

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A process descriptor tells the end without a cost while waiting.
ProcessEnd::ProcessEnd(unsigned long processId)
    : handle_(::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0)) {}

ProcessEnd::~ProcessEnd() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Clock::time_point ProcessEnd::Wait() {
  pollfd ended{static_cast<int>(handle_), POLLIN, 0};
  ::poll(&ended, 1, -1);
  return Clock::now();
}

void MakeMarkerFolder() {
  ::mkdir(HostMysqlFolder().c_str(), 0777);
  ::mkdir((HostMysqlFolder() + "/Scripts").c_str(), 0777);
}

void RemoveMarkerFolder() { ::rmdir((HostMysqlFolder() + "/Scripts").c_str()); }

}  // namespace zenlo::bench
