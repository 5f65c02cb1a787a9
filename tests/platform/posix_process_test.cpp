// Processes of the emulated machine: what a started program receives and when it stops counting.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

#include "machine.h"
#include "platform/error.h"
#include "posix_test_support.h"

namespace posix_test {
namespace {

using namespace platform;

// Fixture that puts the test child program on drive D: and, through two environment variables,
// points it at a report file it writes and a hold file it waits for. Successful starts are
// recorded so the destructor can release them and wait for them to end.
class ProcessTest : public MachineTest {
 protected:
  // Members initialise in declaration order, and report and hold are declared before the two
  // variables, so the paths are set before their c_str() is read.
  ProcessTest()
      : report(temp.path() / "report"),
        hold(temp.path() / "hold"),
        reportVariable("ZENLO_TEST_REPORT", report.c_str()),
        holdVariable("ZENLO_TEST_HOLD", hold.c_str()) {
    PutFile(media / "Child Program.exe", "");
    // The child is installed under a name with a space and mixed case, so the tests must quote it
    // and rely on case-insensitive lookup.
    fs::copy_file(ZENLO_POSIX_CHILD, media / "Child Program.exe",
                  fs::copy_options::overwrite_existing);
  }

  // No child outlives its test: it would hold the test's output open.
  ~ProcessTest() override {
    // The hold file is what lets a waiting child finish; each recorded pid must then stop counting
    // as running.
    PutFile(hold, "");
    for (DWORD pid : started) EXPECT_TRUE(WaitFor([&] { return !Running(pid); }));
  }

  // Records the pid only on success, because a failed start leaves *pid untouched.
  DWORD Start(const std::string& commandLine, int show, DWORD* pid) {
    const DWORD code = services().processes().StartProcess(commandLine, show, pid);
    if (code == kErrorSuccess) started.push_back(*pid);
    return code;
  }

  // The report's lines as name -> value, once the child has written it.
  std::map<std::string, std::string> Report() {
    // The child writes the report on its own time, so wait for it; a missing report fails the test
    // and yields an empty map.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(report); })) << "the child wrote no report";
    std::map<std::string, std::string> lines;
    std::ifstream file(report);
    // Splits each line at its first '='. A line without one gives npos, and npos + 1 wraps to 0,
    // so the whole line becomes both name and value.
    for (std::string line; std::getline(file, line);) {
      const std::size_t equals = line.find('=');
      lines[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return lines;
  }

  // Counts a pid as running when one module of it can be listed; only the call's success is used,
  // not the module, and the handle is closed only when OpenProcess returned one.
  bool Running(DWORD pid) {
    Processes& processes = services().processes();
    const HANDLE process = processes.OpenProcess(0x410, kFalse, pid);
    HMODULE module = 0;
    DWORD needed = 0;
    const bool running = processes.PsapiEnumProcessModules(process, &module, 4, &needed) != kFalse;
    if (process) processes.CloseHandle(process);
    return running;
  }

  bool InSnapshot(DWORD pid) {
    Processes& processes = services().processes();
    const HANDLE snapshot = processes.CreateToolhelp32Snapshot(kTh32csSnapProcess, 0);
    PROCESSENTRY32 entry{};
    // dwSize must be filled in before Process32First, as in Win32.
    entry.dwSize = sizeof entry;
    bool found = false;
    // Stops at the first match or when the entries run out.
    for (BOOL more = processes.Process32First(snapshot, &entry); more && !found;
         more = processes.Process32Next(snapshot, &entry)) {
      found = entry.th32ProcessID == pid;
    }
    // Closing the snapshot must succeed too.
    EXPECT_TRUE(processes.CloseHandle(snapshot));
    return found;
  }

  std::vector<DWORD> started;
  fs::path report;
  fs::path hold;
  ScopedVariable reportVariable;
  ScopedVariable holdVariable;
};

// The hold file exists before the start, so the child does not wait.
TEST_F(ProcessTest, AStartedProgramGetsTheExactArgumentTextAndTheMachine) {
  PutFile(hold, "");  // runs straight through
  // Double spaces, a quoted group, a switch with a drive path, an escaped quote and a trailing
  // space: "text" must keep them exactly, while "argv" gets the Windows-style split.
  const std::string arguments = "a  \"b c\" -f1C:\\Setup.iss  d\\\"e ";
  DWORD pid = 0;
  // The program path is quoted and in other case than "Child Program.exe".
  ASSERT_EQ(Start("\"D:\\child program.exe\"  " + arguments, kSwShowMinimized, &pid), 0u);
  EXPECT_NE(pid, 0u);
  std::map<std::string, std::string> lines = Report();
  EXPECT_EQ(lines["text"], arguments);
  // Quotes around "b c" go, \" becomes ", runs of spaces separate, and the trailing space yields
  // no argument.
  EXPECT_EQ(lines["argv"], "a|b c|-f1C:\\Setup.iss|d\"e");
  // The show code reaches the child as its number.
  EXPECT_EQ(lines["show"], "2");
  EXPECT_EQ(lines["machine"], machine.string());
  // The child's working folder is the program's folder.
  EXPECT_EQ(lines["folder"], "D:\\");
  EXPECT_EQ(lines["handed-on"], "<unset>");  // taken out, so its own children do not see it
}

// No hold file here, so the child stays alive until the test releases it.
TEST_F(ProcessTest, AnEndedProgramIsNotRunningAndIsReaped) {
  DWORD pid = 0;
  ASSERT_EQ(Start("D:\\Child Program.exe", kSwHide, &pid), 0u);
  // A report proves the child is up before it is checked.
  Report();
  EXPECT_TRUE(Running(pid));
  EXPECT_TRUE(InSnapshot(pid));
  // Opened while the child lives, to try it again after the end.
  const HANDLE opened = services().processes().OpenProcess(0x410, kFalse, pid);
  ASSERT_NE(opened, kNullHandle);

  // Releasing the hold lets the child exit.
  PutFile(hold, "");
  EXPECT_TRUE(WaitFor([&] { return !Running(pid); }));
  EXPECT_FALSE(InSnapshot(pid));
  MODULEINFO info{};
  EXPECT_EQ(
      services().processes().PsapiGetModuleInformation(opened, 0x00400000, &info, sizeof info),
      kFalse);  // a handle from before the end does not bring it back
  // The first close frees the handle; the second one on it must fail.
  EXPECT_TRUE(services().processes().CloseHandle(opened));
  EXPECT_FALSE(services().processes().CloseHandle(opened));
  // Cleared so the ECHILD below comes from this waitpid.
  errno = 0;
  // -1 with ECHILD means the platform's queries already collected the child.
  EXPECT_EQ(::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);  // collected by the queries, no zombie left
}

// A forked child that exited without being waited for is a zombie; the platform must treat it as
// ended.
TEST_F(ProcessTest, AZombieNobodyReapedYetCountsAsEnded) {
  const pid_t zombie = ::fork();
  ASSERT_GE(zombie, 0);
  // The child leaves at once, without running destructors or test code.
  if (zombie == 0) ::_exit(0);
  // Polls /proc until the state after the command name's closing parenthesis is Z.
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream stat("/proc/" + std::to_string(zombie) + "/stat");
    std::string text;
    std::getline(stat, text);
    return text.find(") Z ") != std::string::npos;
  }));
  EXPECT_EQ(services().processes().OpenProcess(0x410, kFalse, static_cast<DWORD>(zombie)),
            kNullHandle);
  EXPECT_FALSE(InSnapshot(static_cast<DWORD>(zombie)));
  ::waitpid(zombie, nullptr, 0);
}

// Only files the host can execute start; a failed start returns an error and leaves the pid output
// alone.
TEST_F(ProcessTest, StartRunsOnlyProgramsTheHostCanRun) {
  PutFile(hold, "");
  PutFile(media / "notes.exe", "just text");
  PutFile(media / "script.exe", "#!/bin/sh\nexit 0\n");
  // The shebang script gets owner read, write and execute so the host can run it.
  fs::permissions(media / "script.exe", fs::perms::owner_all);
  fs::copy_file(ZENLO_POSIX_CHILD, DriveC() / "WINDOWS" / "system32" / "helper.exe");
  struct Row {
    std::string commandLine;
    DWORD code;
  };
  // "D:\\script" finds script.exe; "HELPER" finds helper.exe in system32.
  const Row rows[] = {
      {"D:\\missing.exe", kErrorFileNotFound},
      {"", kErrorFileNotFound},
      {"D:\\notes.exe", kErrorBadExeFormat},
      {"D:\\script", kErrorSuccess},
      {"HELPER /x", kErrorSuccess},  // found in the system folder, ".exe" added
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commandLine);
    // Sentinel to detect any write to the pid on failure.
    DWORD pid = 12345;
    EXPECT_EQ(Start(row.commandLine, kSwHide, &pid), row.code);
    if (row.code != kErrorSuccess) {
      EXPECT_EQ(pid, 12345u);  // a failed start leaves the output alone
    }
  }
}

// The folder is the program's directory as a Windows path, and the argument text is rebuilt from
// host argv with Windows quoting.
TEST_F(MachineTest, TheRunningProgramsFolderAndArgumentsReadAsWindowsOnes) {
  struct Row {
    fs::path program;
    std::vector<std::string> hostArguments;
    std::string folder;
    std::string text;
  };
  fs::create_directories(media / "sub");
  const Row rows[] = {
      {media / "setup.exe", {"/S:R7KP25HW41"}, "D:\\", "/S:R7KP25HW41"},
      {media / "sub" / "setup.exe",
       {"a b", "", "c\"d", "e\\"},
       "D:\\sub",
       "\"a b\" \"\" \"c\\\"d\" e\\"},
      {"/usr/bin/env", {"x\\\\\" y"}, "Z:\\usr\\bin", "\"x\\\\\\\\\\\" y\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program);
    platform::posix::Options options = MachineOptions();
    options.programPath = row.program;
    options.hostArguments = row.hostArguments;
    const auto opened = platform::posix::OpenPlatform(options);
    EXPECT_EQ(opened->processes().ProgramFolder(), row.folder);
    EXPECT_EQ(opened->processes().ArgumentText(), row.text);
  }

  // A set ZENLO_ARGUMENT_TEXT overrides hostArguments with its spacing kept, and opening removes
  // it from the environment.
  ScopedVariable handed("ZENLO_ARGUMENT_TEXT", " exact  text ");
  platform::posix::Options options = MachineOptions();
  options.hostArguments = {"ignored"};
  EXPECT_EQ(platform::posix::OpenPlatform(options)->processes().ArgumentText(), " exact  text ");
  EXPECT_EQ(std::getenv("ZENLO_ARGUMENT_TEXT"), nullptr);
}

// User and computer names pass through unchanged; with no platform id the version reports
// kVerPlatformWin32Nt, and a non-numeric id makes Open throw.
TEST_F(MachineTest, IdentityAndVersionFollowTheEnvironment) {
  struct Row {
    const char* user;
    const char* computer;
    const char* platformId;
    std::string userName, computerName;
    DWORD id;
  };
  const Row rows[] = {
      {"admin", "SERVER01", "1", "admin", "SERVER01", 1},
      {"Jo Smith", "a-very-long-computer-name", nullptr, "Jo Smith", "a-very-long-computer-name",
       kVerPlatformWin32Nt},
      {"x", "y", "0", "x", "y", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.userName);
    ScopedVariable user("ZENLO_USER_NAME", row.user);
    ScopedVariable computer("ZENLO_COMPUTER_NAME", row.computer);
    ScopedVariable platformId("ZENLO_PLATFORM_ID", row.platformId);
    const auto opened = Open();
    char name[64] = {};
    // In: buffer size; out: what the call wrote.
    DWORD count = sizeof name;
    ASSERT_TRUE(opened->sysinfo().GetUserNameA(name, &count));
    EXPECT_EQ(std::string(name), row.userName);
    // Reset, since the previous call overwrote it.
    count = sizeof name;
    ASSERT_TRUE(opened->sysinfo().GetComputerNameA(name, &count));
    EXPECT_EQ(std::string(name), row.computerName);
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(opened->sysinfo().GetVersionExA(&version));
    EXPECT_EQ(version.dwPlatformId, row.id);
  }

  ScopedVariable platformId("ZENLO_PLATFORM_ID", "NT");
  EXPECT_THROW(Open(), platform::Error);
}

// With no computer name set it comes from the host: non-empty, at most 15 characters, no dot and
// no lower-case letters.
TEST_F(MachineTest, TheHostsComputerNameIsAnUpperCaseNetBiosName) {
  ScopedVariable computer("ZENLO_COMPUTER_NAME", nullptr);
  char name[64] = {};
  DWORD count = sizeof name;
  ASSERT_TRUE(Open()->sysinfo().GetComputerNameA(name, &count));
  const std::string text(name, count);
  EXPECT_FALSE(text.empty());
  EXPECT_LE(text.size(), 15u);
  EXPECT_EQ(text.find('.'), std::string::npos);
  EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

}  // namespace
}  // namespace posix_test
