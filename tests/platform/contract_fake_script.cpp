// What only the fake offers: the call record other tests compare against, injected failures
// and scripted processes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/error.h"

namespace platform::fake {
namespace {

using Lines = std::vector<std::string>;

// Each test gets a fresh FakePlatform, so the call record holds only that test's calls, which the
// exact comparisons below rely on.
class FakeScriptTest : public ::testing::Test {
 protected:
  FakePlatform fake;
};

// A call that succeeds is recorded with its arguments only; a failing call gets " -> " and a
// number. Registry keys appear as their path and the root as HKLM, not as handle values, so the
// record does not depend on how handles are numbered.
TEST_F(FakeScriptTest, RecordsEveryCallInTheDocumentedFormat) {
  HKEY key = 0;
  fake.RegCreateKeyA(kHkeyLocalMachine, "SOFTWARE\\Z", &key);
  // Four little-endian bytes, so the record shows the DWORD as 12.
  const std::uint8_t dword[] = {12, 0, 0, 0};
  const std::uint8_t binary[] = {0x00, 0xab};
  // Only REG_SZ and REG_DWORD are named in the record, with their data as text and as a decimal
  // number; any other type shows as its number and its data as hex digits, as the B line below
  // shows.
  fake.RegSetValueExA(key, "S", kRegSz, reinterpret_cast<const std::uint8_t*>("abc"), 3);
  fake.RegSetValueExA(key, "D", kRegDword, dword, 4);
  fake.RegSetValueExA(key, "B", kRegBinary, binary, 2);
  DWORD type = 0;
  fake.RegQueryValueExA(key, "Missing", &type, nullptr, nullptr);
  fake.RegCloseKey(key);
  // With handle 0 the record prints 0 where a key path would stand, and the call fails.
  fake.RegDeleteValueA(0, "S");
  char buffer[8];
  DWORD count = sizeof buffer;
  fake.GetUserNameA(buffer, &count);
  // Attributes are recorded in hex; the path does not exist, so the call fails.
  fake.SetFileAttributesA("C:\\x", kFileAttributeNormal);
  fake.CopyFileA("D:\\a", "C:\\b");
  // Pid 77 is not running, so OpenProcess gives the null handle, recorded as 0, and closing that
  // handle fails as well.
  fake.CloseHandle(fake.OpenProcess(0x410, kFalse, 77));
  const Lines expected = {
      "RegCreateKeyA(HKLM, SOFTWARE\\Z)",
      "RegSetValueExA(SOFTWARE\\Z, S, REG_SZ, abc)",
      "RegSetValueExA(SOFTWARE\\Z, D, REG_DWORD, 12)",
      "RegSetValueExA(SOFTWARE\\Z, B, 3, 00ab)",
      "RegQueryValueExA(SOFTWARE\\Z, Missing) -> 2",
      "RegCloseKey(SOFTWARE\\Z)",
      "RegDeleteValueA(0, S) -> 6",
      "GetUserNameA()",
      "SetFileAttributesA(C:\\x, 0x80) -> 2",
      "CopyFileA(D:\\a, C:\\b) -> 21",  // no drive D: yet
      "OpenProcess(0x410, 77) -> 0",
      "CloseHandle(0) -> 0",
  };
  EXPECT_EQ(fake.calls, expected);
  // CallsNamed keeps the full record lines of the named calls and drops all others.
  EXPECT_EQ(fake.CallsNamed({"RegCloseKey", "GetUserNameA"}),
            (Lines{"RegCloseKey(SOFTWARE\\Z)", "GetUserNameA()"}));
}

// The subject is matched without regard to case, c:\A.TXT against C:\a.txt, and the count 1 makes
// only the first matching call fail; with neither given, the failure hits a call on any subject.
TEST_F(FakeScriptTest, InjectedFailuresMatchCallSubjectAndCount) {
  fake.PutFile("C:\\a.txt", "a");
  fake.FailCall("DeleteFileA", kErrorAccessDenied, "c:\\A.TXT", 1);
  fake.FailCall("GetFileAttributesA", kErrorNotReady);
  struct Row {
    const char* what;
    DWORD code;
  };
  const Row rows[] = {
      {"first delete of the subject fails", kErrorAccessDenied},
      {"the second works again", kErrorSuccess},
      {"then the file is gone", kErrorFileNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Once the injected failure is used up, the real delete runs and removes the file, so the
    // third call finds nothing.
    EXPECT_EQ(fake.DeleteFileA("C:\\a.txt"), row.code);
  }
  DWORD attributes = 0xDEAD;
  EXPECT_EQ(fake.GetFileAttributesA("C:\\WINDOWS", &attributes), kErrorNotReady);
  // A failed query leaves the output untouched.
  EXPECT_EQ(attributes, 0xDEADu);
  // The record shows the path as the caller spelled it, not the subject given to FailCall,
  // together with the injected code.
  EXPECT_EQ(fake.calls.front(), "DeleteFileA(C:\\a.txt) -> 5");
}

// Each injected failure comes back the way that call signals failure: an error code, a zero
// length, FALSE, an invalid handle or a null handle.
TEST_F(FakeScriptTest, InjectedFailuresGiveEachCallItsFailureValue) {
  for (const char* call : {"RegOpenKeyA", "GetWindowsDirectoryA", "GetComputerNameA",
                           "CreateToolhelp32Snapshot", "OpenProcess", "StartProcess"}) {
    fake.FailCall(call, kErrorAccessDenied);
  }
  // The program exists, so StartProcess can fail here only through the injection.
  fake.PutFile("C:\\WINDOWS\\notepad.exe", "program");
  HKEY key = 0xBAD;
  EXPECT_EQ(fake.RegOpenKeyA(kHkeyLocalMachine, "SOFTWARE", &key), LONG{kErrorAccessDenied});
  // The out key is reset to 0 rather than left at 0xBAD.
  EXPECT_EQ(key, 0u);
  char buffer[64];
  EXPECT_EQ(fake.GetWindowsDirectoryA(buffer, sizeof buffer), 0u);
  DWORD count = sizeof buffer;
  EXPECT_EQ(fake.GetComputerNameA(buffer, &count), kFalse);
  EXPECT_EQ(fake.CreateToolhelp32Snapshot(kTh32csSnapProcess, 0), kInvalidHandleValue);
  // Pid 5 is running, so the null handle can only come from the injection.
  fake.running[5] = "x.exe";
  EXPECT_EQ(fake.OpenProcess(0x410, kFalse, 5), kNullHandle);
  DWORD pid = 0;
  EXPECT_EQ(fake.StartProcess("notepad", kSwShowNormal, &pid), kErrorAccessDenied);
  // A refused start leaves no started entry and no handle open.
  EXPECT_TRUE(fake.started.empty());
  EXPECT_EQ(fake.OpenHandleCount(), 0);
}

// Command lines resolve to existing files: the system32 copy of regsvr32 is chosen over the
// Windows folder's copy, and .exe is added to the bare name.
TEST_F(FakeScriptTest, StartResolvesLikeTheRealLayerAndPlaysTheProgram) {
  fake.PutFile("D:\\Zenlo Server.exe", "wizard");
  fake.PutFile("C:\\WINDOWS\\system32\\regsvr32.exe", "system");
  fake.PutFile("C:\\WINDOWS\\regsvr32.exe", "windows");
  fake.running[1000] = "System";  // taken ids are skipped
  Lines seen;
  // onStart receives each start split into the resolved program path and the rest of the line as
  // argument text.
  fake.onStart = [&](const FakePlatform::Started& started) {
    seen.push_back(started.program + "|" + started.argumentText);
  };
  struct Row {
    std::string commandLine;
    DWORD pid;
    std::string program;
  };
  // Pid 1000 is taken, so the first start gets 1001 and the second 1002, as the rows expect.
  const Row rows[] = {
      {"Zenlo Server.exe /S:R7KP25HW41", 1001, "D:\\Zenlo Server.exe|/S:R7KP25HW41"},
      {"regsvr32 /s C:\\WINDOWS\\system32\\RICHTX32.OCX", 1002,
       "C:\\WINDOWS\\system32\\regsvr32.exe|/s C:\\WINDOWS\\system32\\RICHTX32.OCX"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commandLine);
    DWORD pid = 0;
    ASSERT_EQ(fake.StartProcess(row.commandLine, kSwHide, &pid), kErrorSuccess);
    EXPECT_EQ(pid, row.pid);
    EXPECT_EQ(seen.back(), row.program);
    // started keeps the command line exactly as it was passed, while running holds only the
    // program's file name.
    EXPECT_EQ(fake.started.back().commandLine, row.commandLine);
    EXPECT_EQ(fake.started.back().pid, row.pid);
  }
  EXPECT_EQ(fake.running.at(1001), "Zenlo Server.exe");
}

TEST_F(FakeScriptTest, SnapshotListsRunningProcessesInIdOrder) {
  // The entries are given out of id order; the listing comes back sorted by id.
  fake.running = {{30, "c.exe"}, {10, "a.exe"}, {20, "b.exe"}};
  const HANDLE snapshot = fake.CreateToolhelp32Snapshot(kTh32csSnapProcess, 0);
  fake.running.erase(20);  // the snapshot keeps the moment it was taken
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  Lines listed;
  for (BOOL more = fake.Process32First(snapshot, &entry); more;
       more = fake.Process32Next(snapshot, &entry)) {
    listed.push_back(std::to_string(entry.th32ProcessID) + " " + entry.szExeFile);
  }
  EXPECT_EQ(listed, (Lines{"10 a.exe", "20 b.exe", "30 c.exe"}));
  // The snapshot handle counts as open until CloseHandle is called.
  EXPECT_EQ(fake.OpenHandleCount(), 1);
  fake.CloseHandle(snapshot);
  EXPECT_EQ(fake.OpenHandleCount(), 0);
  // Handles are recorded by their kind, here snapshot, not by value.
  EXPECT_EQ(fake.CallsNamed({"CloseHandle"}), Lines{"CloseHandle(snapshot)"});
}

TEST_F(FakeScriptTest, ModuleReadsFollowTheProcessAndItsHandle) {
  // unopenable makes OpenProcess refuse pid 8 even though it runs; pid 9 is refused because
  // nothing runs under it.
  fake.running = {{7, "mdac_typ.exe"}, {8, "locked.exe"}};
  fake.unopenable = {8};
  EXPECT_EQ(fake.OpenProcess(0x410, kFalse, 8), kNullHandle);
  EXPECT_EQ(fake.OpenProcess(0x410, kFalse, 9), kNullHandle);

  const HANDLE process = fake.OpenProcess(0x410, kFalse, 7);
  ASSERT_NE(process, kNullHandle);
  HMODULE module = 0;
  DWORD needed = 0;
  MODULEINFO info{};
  EXPECT_EQ(fake.PsapiEnumProcessModules(process, &module, sizeof module, &needed), kTrue);
  // needed reports the byte size of one module handle.
  EXPECT_EQ(needed, sizeof module);
  EXPECT_EQ(fake.PsapiGetModuleInformation(process, module, &info, sizeof info), kTrue);
  // After the process ends, module reads through the still-open handle fail, yet the handle stays
  // counted until it is closed.
  fake.EndProcess(7);
  EXPECT_EQ(fake.PsapiEnumProcessModules(process, &module, sizeof module, &needed), kFalse);
  EXPECT_EQ(fake.PsapiGetModuleInformation(process, module, &info, sizeof info), kFalse);
  EXPECT_EQ(fake.OpenHandleCount(), 1);
  EXPECT_EQ(fake.CloseHandle(process), kTrue);
  EXPECT_EQ(fake.CallsNamed({"CloseHandle"}), Lines{"CloseHandle(process)"});
}

// With psapiMissing set, both PSAPI reads throw an Error instead of returning FALSE, while
// OpenProcess still works; the record keeps the entry point's name and the code.
TEST_F(FakeScriptTest, AMissingProcessLibraryThrowsNamingTheEntryPoint) {
  fake.psapiMissing = true;
  fake.running[7] = "mdac_typ.exe";
  const HANDLE process = fake.OpenProcess(0x410, kFalse, 7);
  HMODULE module = 0;
  DWORD needed = 0;
  MODULEINFO info{};
  try {
    fake.PsapiEnumProcessModules(process, &module, sizeof module, &needed);
    FAIL() << "no exception";
  } catch (const Error& error) {
    EXPECT_EQ(error.operation(), "Bind EnumProcessModules");
    EXPECT_EQ(error.subject(), "PSAPI");
    EXPECT_EQ(error.code(), kErrorProcNotFound);
  }
  EXPECT_THROW(fake.PsapiGetModuleInformation(process, module, &info, sizeof info), Error);
  EXPECT_EQ(fake.CallsNamed({"EnumProcessModules"}), Lines{"EnumProcessModules() -> 127"});
}

// GetVersionExA reports whatever platformId is configured, even 7, which names no family here;
// with versionQueryFails set it returns FALSE and leaves the structure zeroed.
TEST_F(FakeScriptTest, VersionQueryPlaysTheConfiguredFamily) {
  struct Row {
    DWORD platformId;
    bool fails;
    BOOL result;
  };
  const Row rows[] = {
      {kVerPlatformWin32Windows, false, kTrue},
      {kVerPlatformWin32s, false, kTrue},
      {7, false, kTrue},
      {kVerPlatformWin32Nt, true, kFalse},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.platformId);
    fake.platformId = row.platformId;
    fake.versionQueryFails = row.fails;
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_EQ(fake.GetVersionExA(&info), row.result);
    EXPECT_EQ(info.dwPlatformId, row.fails ? 0 : row.platformId);
  }
  // A structure size other than sizeof OSVERSIONINFOA is refused even when queries are set to
  // succeed.
  OSVERSIONINFOA wrongSize{};
  wrongSize.dwOSVersionInfoSize = 156;
  fake.versionQueryFails = false;
  EXPECT_EQ(fake.GetVersionExA(&wrongSize), kFalse);
}

TEST_F(FakeScriptTest, SetUpHelpersAndInspectionAgreeWithTheServices) {
  // PutValue makes the parent keys as well, so ODBCINST.INI exists; key paths and value names
  // match in any letter case.
  fake.PutValue("SOFTWARE\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver", "UsageCount", kRegDword,
                std::string("\x01\0\0\0", 4));
  EXPECT_TRUE(fake.KeyExists("software\\odbc\\odbcinst.ini"));
  EXPECT_FALSE(fake.KeyExists("SOFTWARE\\Other"));
  EXPECT_EQ(fake.Value("SOFTWARE\\ODBC\\ODBCINST.INI\\mysql odbc 3.51 driver", "usagecount")->type,
            kRegDword);

  // Putting a file on E: maps that drive; C: is there from the start.
  fake.PutFile("E:\\Source\\T1.fr_", "x", kFileAttributeReadOnly);
  EXPECT_EQ(fake.GetLogicalDrives(), (Lines{"C:\\", "E:\\"}));
  EXPECT_TRUE(fake.IsFolder("e:\\SOURCE"));
  EXPECT_EQ(fake.Attributes("E:\\Source\\T1.fr_"), kFileAttributeReadOnly);
  EXPECT_EQ(fake.DeleteFileA("E:\\Source\\T1.fr_"), kErrorAccessDenied);
  EXPECT_EQ(fake.SetFileAttributesA("E:\\Source\\T1.fr_", kFileAttributeNormal), kErrorSuccess);
  EXPECT_EQ(fake.Attributes("E:\\Source\\T1.fr_"), kFileAttributeNormal);
  // A copy onto the same file under another spelling fails and leaves its bytes as they were.
  EXPECT_EQ(fake.CopyFileA("E:\\Source\\T1.fr_", "e:\\source\\t1.FR_"), 32u);  // onto itself
  EXPECT_EQ(fake.FileBytes("E:\\Source\\T1.fr_"), "x");

  // ProgramFolder and ArgumentText return what these fields hold.
  fake.programFolder = "D:\\media";
  fake.argumentText = "/S:R7KP25HW41";
  EXPECT_EQ(fake.ProgramFolder(), "D:\\media");
  EXPECT_EQ(fake.ArgumentText(), "/S:R7KP25HW41");
}

}  // namespace
}  // namespace platform::fake
