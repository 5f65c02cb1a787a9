// The waits benchmark's system pieces on Windows: thread times, a process handle, drive C:.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "wait_events.h"

namespace zenlo::bench {

namespace {

// Under Wine the system's side of each call runs in the Wine server, another host process, not
// in the calling thread: ZENLO_BENCH_SERVER_PID names it, and its CPU counts as the thread's.
// Its host status file is read through drive Z:, Wine's view of the host's root.
double ServerCpuSeconds() {
  const char* pid = std::getenv("ZENLO_BENCH_SERVER_PID");
  if (!pid) return 0;
  std::FILE* stat = std::fopen(("Z:\\proc\\" + std::string(pid) + "\\stat").c_str(), "r");
  if (!stat) return 0;
  char line[1024] = {};
  const std::size_t got = std::fread(line, 1, sizeof line - 1, stat);
  std::fclose(stat);
  // Fields 14 and 15 (user and system ticks of 1/100 s) follow the name's closing parenthesis.
  const std::string text(line, got);
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long long user = 0, system = 0;
  if (std::sscanf(text.c_str() + close + 1,
                  " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) {
    return 0;
  }
  return (user + system) / 100.0;
}

}  // namespace

double ThreadCpuSeconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& t) {
    return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user) + ServerCpuSeconds();
}

ProcessEnd::ProcessEnd(unsigned long processId)
    : handle_(reinterpret_cast<std::intptr_t>(OpenProcess(SYNCHRONIZE, FALSE, processId))) {}

ProcessEnd::~ProcessEnd() {
  if (handle_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Clock::time_point ProcessEnd::Wait() {
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
  return Clock::now();
}

void MakeMarkerFolder() {
  CreateDirectoryA("C:\\mysql", nullptr);
  CreateDirectoryA("C:\\mysql\\Scripts", nullptr);
}

void RemoveMarkerFolder() { RemoveDirectoryA("C:\\mysql\\Scripts"); }

}  // namespace zenlo::bench
