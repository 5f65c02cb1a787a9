// The process watch on the fake: both strategies, the families that answer false, handle hygiene.
#include "ProcessWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/error.h"

namespace zenlo {
namespace {

using platform::DWORD;
using platform::fake::FakePlatform;

// One case of the table: arrange prepares a fresh fake, processId is the id asked about, expected
// is the answer, and calls is the exact trace the fake must record, compared whole, so order and
// count both matter.
struct WatchRow {
  std::string name;
  std::function<void(FakePlatform&)> arrange;
  DWORD processId;
  bool expected;
  std::vector<std::string> calls;
};

// Three processes listed in this order by the 9x snapshot.
void ThreeRunning(FakePlatform& fake) {
  // Ids 100, 200 and 300 put id 200 second, so the 9x rows asking for 200 show one Process32Next
  // before the match.
  fake.running = {{100, "EXPLORER.EXE"}, {200, "MDAC_TYP.EXE"}, {300, "REGSVR32.EXE"}};
}

// Builds a row's arrange step: the three processes, then the family, then `more`, which runs last
// so it can undo either (the empty-snapshot row clears the list); both are captured by value
// because the step outlives this call.
std::function<void(FakePlatform&)> Family(DWORD platformId,
                                          const std::function<void(FakePlatform&)>& more = {}) {
  return [platformId, more](FakePlatform& fake) {
    ThreeRunning(fake);
    fake.platformId = platformId;
    if (more) more(fake);
  };
}

TEST(IsProcessRunningTest, AnswersByFamilyAndClosesEveryHandle) {
  // A running process on the NT path is opened twice with the same access and id, once to list its
  // modules and once to read the first one, and each handle is closed before the next open.
  const std::vector<std::string> ntOpenedTwice = {
      "GetVersionExA()",      "OpenProcess(0x410, 200)", "EnumProcessModules()",
      "CloseHandle(process)", "OpenProcess(0x410, 200)", "GetModuleInformation()",
      "CloseHandle(process)"};
  // A process that cannot be opened ends the NT path at once; the trace still shows CloseHandle
  // called on the null handle, and the open-handle count must stay zero.
  const std::vector<std::string> ntUnopenable = {"GetVersionExA()", "OpenProcess(0x410, 200) -> 0",
                                                 "CloseHandle(0) -> 0"};
  // Per the rows, the Win32 and unknown families answer false after only the version query, the 9x
  // rows walk the snapshot, and the NT rows open the process.
  const WatchRow rows[] = {
      {"Win32 family", Family(0), 200, false, {"GetVersionExA()"}},
      {"unknown family", Family(3), 200, false, {"GetVersionExA()"}},
      {"version query fails",
       Family(2, [](FakePlatform& fake) { fake.versionQueryFails = true; }),
       200,
       false,
       {"GetVersionExA() -> 0"}},
      {"9x: stops at the first entry with the id",
       Family(1),
       200,
       true,
       {"GetVersionExA()", "CreateToolhelp32Snapshot(2, 0)", "Process32First()", "Process32Next()",
        "CloseHandle(snapshot)"}},
      {"9x: the first entry matches",
       Family(1),
       100,
       true,
       {"GetVersionExA()", "CreateToolhelp32Snapshot(2, 0)", "Process32First()",
        "CloseHandle(snapshot)"}},
      {"9x: not in the snapshot",
       Family(1),
       999,
       false,
       {"GetVersionExA()", "CreateToolhelp32Snapshot(2, 0)", "Process32First()", "Process32Next()",
        "Process32Next()", "Process32Next() -> 0", "CloseHandle(snapshot)"}},
      {"9x: empty snapshot",
       Family(1, [](FakePlatform& fake) { fake.running.clear(); }),
       200,
       false,
       {"GetVersionExA()", "CreateToolhelp32Snapshot(2, 0)", "Process32First() -> 0",
        "CloseHandle(snapshot)"}},
      {"9x: no snapshot",
       Family(1,
              [](FakePlatform& fake) {
                // With no snapshot the trace ends at its creation: no CloseHandle follows, since
                // nothing was opened.
                fake.FailCall("CreateToolhelp32Snapshot", platform::kErrorAccessDenied);
              }),
       200,
       false,
       {"GetVersionExA()", "CreateToolhelp32Snapshot(2, 0) -> 0"}},
      {"NT: running", Family(2), 200, true, ntOpenedTwice},
      {"NT: ended", Family(2, [](FakePlatform& fake) { fake.EndProcess(200); }), 200, false,
       ntUnopenable},
      {"NT: cannot be opened", Family(2, [](FakePlatform& fake) { fake.unopenable = {200}; }), 200,
       false, ntUnopenable},
      // Right after its start a process opens before its modules can be read.
      {"NT: just started, modules not listed yet",
       Family(2, [](FakePlatform& fake) { fake.loadingModules = {200}; }),
       200,
       true,
       {"GetVersionExA()", "OpenProcess(0x410, 200)", "EnumProcessModules() -> 0",
        "CloseHandle(process)"}},
      {"NT: just started, first module not readable yet",
       Family(2,
              [](FakePlatform& fake) {
                // The second open succeeds but reading the module fails, and the answer is still
                // true; both handles are closed all the same.
                fake.FailCall("GetModuleInformation", platform::kErrorInvalidHandle);
              }),
       200,
       true,
       {"GetVersionExA()", "OpenProcess(0x410, 200)", "EnumProcessModules()",
        "CloseHandle(process)", "OpenProcess(0x410, 200)", "GetModuleInformation() -> 0",
        "CloseHandle(process)"}},
  };
  // Each row gets its own fake, so neither traces nor handle counts carry over, and the zero
  // handle count is checked on every path, the failing ones included.
  for (const WatchRow& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    row.arrange(fake);
    EXPECT_EQ(IsProcessRunning(fake, fake, row.processId), row.expected);
    EXPECT_EQ(fake.calls, row.calls);
    EXPECT_EQ(fake.OpenHandleCount(), 0);
  }
}

// The fake's default family takes the path that needs PSAPI; the raised error must still leave no
// handle open.
TEST(IsProcessRunningTest, MissingPsapiRaisesOnNtAndLeavesNoHandleOpen) {
  FakePlatform fake;
  ThreeRunning(fake);
  fake.psapiMissing = true;

  EXPECT_THROW(IsProcessRunning(fake, fake, 200), platform::Error);
  EXPECT_EQ(fake.OpenHandleCount(), 0);

  // The same fake, PSAPI still missing: only the family changes, and 200 is found in the snapshot.
  fake.platformId = platform::kVerPlatformWin32Windows;  // the snapshot needs no PSAPI
  EXPECT_TRUE(IsProcessRunning(fake, fake, 200));
}

}  // namespace
}  // namespace zenlo
