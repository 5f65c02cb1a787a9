// Process rows: starting by command line, and a started program seen until it ends.
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProcessWatch.h"
#include "contract_machine.h"

namespace contract {
namespace {

using namespace platform;

constexpr DWORD kWatchAccess = kProcessQueryInformation | kProcessVmRead;

// The program name the snapshot lists for the process; nothing when it is not listed.
std::optional<std::string> SnapshotName(Processes& processes, DWORD processId) {
  const HANDLE snapshot = processes.CreateToolhelp32Snapshot(kTh32csSnapProcess, 0);
  EXPECT_NE(snapshot, kInvalidHandleValue);
  if (snapshot == kInvalidHandleValue) return std::nullopt;
  PROCESSENTRY32 entry;
  std::memset(&entry, 0, sizeof entry);
  entry.dwSize = sizeof entry;
  std::optional<std::string> name;
  for (BOOL more = processes.Process32First(snapshot, &entry); more && !name;
       more = processes.Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == processId) name = entry.szExeFile;
  }
  EXPECT_NE(processes.CloseHandle(snapshot), kFalse);
  return name;
}

// The first module of the process can be read, as the process watch reads it.
bool ModuleReadable(Processes& processes, DWORD processId) {
  const HANDLE process = processes.OpenProcess(kWatchAccess, kFalse, processId);
  if (process == kNullHandle) return false;
  HMODULE module = 0;
  DWORD needed = 0;
  MODULEINFO info{};
  const bool readable =
      processes.PsapiEnumProcessModules(process, &module, sizeof module, &needed) &&
      processes.PsapiGetModuleInformation(process, module, &info, sizeof info);
  EXPECT_NE(processes.CloseHandle(process), kFalse);
  return readable;
}

// A process just started may not have loaded its modules yet (Windows documents it; under Wine
// it is so for some milliseconds): wait, bounded, until they can be read.
bool ModuleReadableWithin(Processes& processes, DWORD processId, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ModuleReadable(processes, processId)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Ending is not instant on every implementation; wait, bounded, for the process to be gone.
bool GoneWithin(Processes& processes, DWORD processId, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const HANDLE process = processes.OpenProcess(kWatchAccess, kFalse, processId);
    if (process == kNullHandle) return true;
    processes.CloseHandle(process);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_P(PlatformContract, StartingAMissingProgramFailsAndStartsNothing) {
  machine->PutFolder("C:\\Media\\tools");
  const char* lines[] = {
      "C:\\Media\\tools\\missing.exe /S:R7KP25HW41",
      "\"C:\\Media\\tools\\missing.exe\"",
      "NoSuchProgram",
      "C:\\nowhere\\setup.exe -s -f1C:\\Setup.iss",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    DWORD pid = 4242;
    EXPECT_EQ(processes.StartProcess(line, kSwHide, &pid), kErrorFileNotFound);
    EXPECT_EQ(pid, 4242u);
  }
}

TEST_P(PlatformContract, AStartedProgramIsSeenUntilItEnds) {
  struct Row {
    const char* what;
    std::vector<std::string> programs;
    std::string commandLine;
    std::string started;  // the program name the snapshot lists
  };
  const Row rows[] = {
      {"full path with arguments",
       {"C:\\Media\\tools\\PostInstall.exe"},
       "C:\\Media\\tools\\PostInstall.exe /S:R7KP25HW41",
       "PostInstall.exe"},
      {"unquoted path with a blank",
       {"C:\\Program Files\\Tool\\run.exe"},
       "C:\\Program Files\\Tool\\run.exe -s -f1C:\\Setup.iss",
       "run.exe"},
      {"unquoted path whose first word names a program",
       {"C:\\Program Files\\Tool\\run.exe", "C:\\Program.exe"},
       "C:\\Program Files\\Tool\\run.exe",
       "Program.exe"},
      {"quoted path",
       {"C:\\Program Files\\Tool\\run.exe", "C:\\Program.exe"},
       "\"C:\\Program Files\\Tool\\run.exe\" x",
       "run.exe"},
      {"bare name in the Windows folder, .exe added",
       {"C:\\WINDOWS\\stand-in.exe"},
       "stand-in C:\\readme.txt",
       "stand-in.exe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::unique_ptr<Machine> fresh = GetParam().open();
    for (const std::string& program : row.programs) fresh->PutProgram(program);
    Processes& own = fresh->processes();
    DWORD pid = 0;
    ASSERT_EQ(own.StartProcess(row.commandLine, kSwShowMinimized, &pid), kErrorSuccess);
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(SnapshotName(own, pid), row.started);
    EXPECT_TRUE(ModuleReadableWithin(own, pid, std::chrono::seconds(10)));

    fresh->EndProgram(pid);
    EXPECT_TRUE(GoneWithin(own, pid, std::chrono::seconds(10)));
    EXPECT_FALSE(ModuleReadable(own, pid));
    EXPECT_EQ(SnapshotName(own, pid), std::nullopt);
  }
}

// The watch the launcher waits with, asked at once after the start: on Windows (and under Wine,
// for some milliseconds every time) the module list cannot be read yet, and the program counts
// as running all the same.
TEST_P(PlatformContract, TheProcessWatchSeesAProgramRightAfterItsStart) {
  machine->PutProgram("C:\\Media\\tools\\mdac_typ.exe");
  DWORD pid = 0;
  ASSERT_EQ(processes.StartProcess("C:\\Media\\tools\\mdac_typ.exe", kSwShowNormal, &pid),
            kErrorSuccess);
  EXPECT_TRUE(zenlo::IsProcessRunning(sysinfo, processes, pid));
  machine->EndProgram(pid);
  EXPECT_TRUE(GoneWithin(processes, pid, std::chrono::seconds(10)));
  EXPECT_FALSE(zenlo::IsProcessRunning(sysinfo, processes, pid));
}

// The pause between two looks of the watch: it waits on a running program and ends with it, and
// never waits for one that has ended or never was. The fake never blocks.
TEST_P(PlatformContract, TheWaitForAProgramEndsWithIt) {
  using std::chrono::steady_clock;
  machine->PutProgram("C:\\Media\\tools\\mdac_typ.exe");
  DWORD pid = 0;
  ASSERT_EQ(processes.StartProcess("C:\\Media\\tools\\mdac_typ.exe", kSwHide, &pid), kErrorSuccess);
  EXPECT_TRUE(processes.WaitForExit(pid, 1));
  if (GetParam().name == "fake") {
    machine->EndProgram(pid);
  } else {
    std::thread ender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      machine->EndProgram(pid);
    });
    const auto start = steady_clock::now();
    EXPECT_TRUE(processes.WaitForExit(pid, 60'000));
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(30)) << "not ended with it";
    ender.join();
  }
  EXPECT_TRUE(GoneWithin(processes, pid, std::chrono::seconds(10)));
  const auto start = steady_clock::now();
  EXPECT_FALSE(processes.WaitForExit(pid, 60'000));
  EXPECT_FALSE(processes.WaitForExit(0, 60'000));
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(30)) << "waited for no process";
}

TEST_P(PlatformContract, HandlesAreRefusedOnceClosed) {
  const HANDLE snapshot = processes.CreateToolhelp32Snapshot(kTh32csSnapProcess, 0);
  ASSERT_NE(snapshot, kInvalidHandleValue);
  EXPECT_NE(processes.CloseHandle(snapshot), kFalse);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  EXPECT_EQ(processes.Process32First(snapshot, &entry), kFalse);
  EXPECT_EQ(processes.CloseHandle(snapshot), kFalse);
  EXPECT_EQ(processes.CloseHandle(kNullHandle), kFalse);
}

}  // namespace
}  // namespace contract
