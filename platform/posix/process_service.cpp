// The process calls: start through posix_spawn, and the watch calls over /proc.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <variant>

#include "host_fd.h"
#include "host_listing.h"
#include "paths.h"
#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/win_text.h"
#include "rules/system.h"
#include "service_parts.h"

extern char** environ;

namespace platform::posix {

namespace {

namespace fs = std::filesystem;

// After the program's own folder, these are the second and third folders searched for a bare
// program name.
constexpr char kSystemFolder[] = "C:\\WINDOWS\\system32";
constexpr char kWindowsFolder[] = "C:\\WINDOWS";

// The fields of /proc/<pid>/stat that the watch calls use. state is the kernel's one-letter code,
// such as 'R', 'S' or 'Z'.
struct ProcStat {
  char state = 0;
  DWORD parent = 0;
  DWORD threads = 0;
  unsigned long long startTime = 0;  // tells a process from a later one with the same id
};

// Fields of /proc/<pid>/stat after the command name, which may itself hold blanks and ')'.
std::optional<ProcStat> ReadProcStat(DWORD pid) {
  // Each started program's environment is built from this one by ChildEnvironment.
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  // The last ')' ends the command name, so a name such as "a) b" still leaves the fields after it
  // intact.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  // After the name, values[0] is field 3 of the file (state), values[1] field 4 (parent id),
  // values[17] field 20 (thread count) and values[19] field 22 (start time in clock ticks since
  // boot). Fewer than 20 values means the line is cut short.
  if (values.size() < 20) return std::nullopt;
  ProcStat stat;
  stat.state = values[0][0];
  stat.parent = static_cast<DWORD>(std::strtoul(values[1].c_str(), nullptr, 10));
  stat.threads = static_cast<DWORD>(std::strtoul(values[17].c_str(), nullptr, 10));
  stat.startTime = std::strtoull(values[19].c_str(), nullptr, 10);
  return stat;
}

// A zombie has ended: only its exit status waits to be collected.
bool IsLive(const ProcStat& stat) { return stat.state != 'Z' && stat.state != 'X'; }

// The kernel's short name for the process, at most 15 characters. It is empty when the process is
// already gone.
std::string ProcessName(DWORD pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

// Maps an errno from open or posix_spawn to a Windows error code. Any errno not listed counts as
// access denied.
DWORD CodeOfSpawnError(int error) {
  switch (error) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case ENOEXEC:
      return kErrorBadExeFormat;
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
  }
  return kErrorAccessDenied;
}

// Only what the host can run directly: an ELF program or a script naming its interpreter.
DWORD CheckProgramFormat(const fs::path& host) {
  // Only the first four bytes are read, and the descriptor is closed before they are judged.
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CodeOfSpawnError(errno);
  char head[4] = {};
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  // The four bytes 0x7f 'E' 'L' 'F' mark an ELF file, and a script needs only "#!". A file shorter
  // than two bytes is a bad format.
  if (got >= 4 && std::memcmp(head,
                              "\x7f"
                              "ELF",
                              4) == 0)
    return kErrorSuccess;
  if (got >= 2 && head[0] == '#' && head[1] == '!') return kErrorSuccess;
  return kErrorBadExeFormat;
}

// The environment of a started program: ours, with the machine's hand-over variables replaced.
std::vector<std::string> ChildEnvironment(const fs::path& machineFolder,
                                          const std::string& argumentText, int show) {
  // Inherited hand-over variables are dropped first, so each one appears once with this start's
  // values. For example, a show command of 2 becomes ZENLO_SHOW=2.
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with("ZENLO_MACHINE=") || variable.starts_with("ZENLO_ARGUMENT_TEXT=") ||
        variable.starts_with("ZENLO_SHOW=")) {
      continue;
    }
    variables.emplace_back(variable);
  }
  variables.push_back("ZENLO_MACHINE=" + machineFolder.string());
  variables.push_back("ZENLO_ARGUMENT_TEXT=" + argumentText);
  variables.push_back("ZENLO_SHOW=" + std::to_string(show));
  return variables;
}

// The pointers point into texts, so texts must live unchanged until posix_spawn has used them. The
// trailing null ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    // Its own process group, so a signal meant for the starter's group does not reach it;
    // a clean signal state, whatever the starter blocked.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // SIGPIPE goes back to its default action even when the starter ignores it.
    sigaddset(&defaults, SIGPIPE);
    // With POSIX_SPAWN_SETPGROUP, group 0 makes the child the leader of a new group whose id is
    // its own pid. The flags set below are what make all three settings take effect.
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// The records of one CreateToolhelp32Snapshot call, fixed when it is taken, and the index of the
// record the next walk step returns.
struct Snapshot {
  std::vector<PROCESSENTRY32> entries;
  std::size_t next = 0;
};

struct OpenedProcess {
  DWORD pid = 0;
  unsigned long long startTime = 0;
};

// Snapshot and opened-process handles share one table and one counter. mutex_ guards them together
// with the set of started children. Each watch call first reaps ended children, so they do not
// show up as zombies.
class PosixProcesses final : public Processes {
 public:
  PosixProcesses(const Machine& machine, ProcessOptions options)
      : machine_(machine), options_(std::move(options)) {}

  DWORD StartProcess(const std::string& commandLine, int showCommand, DWORD* processId) override {
    if (!processId) return kErrorInvalidParameter;
    std::string ownFolder;  // none when the program's own folder has no Windows name
    OwnFolder(&ownFolder);
    // A bare program name is looked up in the program's own folder, then system32, then WINDOWS.
    // The callback accepts a Windows path only when its host file exists and is a regular file.
    const ProgramSearch search{ownFolder, kSystemFolder, kWindowsFolder};
    const std::optional<ProgramCandidate> resolved =
        ResolveCommandLine(commandLine, search, [&](const std::string& windowsPath) {
          fs::path host;
          struct stat info {};
          return ToHostPath(machine_, windowsPath, &host) == kErrorSuccess &&
                 ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        });
    if (!resolved) return kErrorFileNotFound;
    fs::path host;
    // The resolved Windows path is mapped again to get the host file to run. The format check then
    // gives a Windows code for a file the host cannot start.
    if (DWORD code = ToHostPath(machine_, resolved->program, &host)) return code;
    if (DWORD code = CheckProgramFormat(host)) return code;

    // argv[0] is the host path, followed by the argument text split by the Windows rules.
    // ZENLO_ARGUMENT_TEXT carries the unsplit text, so the child's ArgumentText gets it exactly as
    // given.
    std::vector<std::string> arguments{host.string()};
    for (std::string& argument : SplitArguments(resolved->argumentText)) {
      arguments.push_back(std::move(argument));
    }
    std::vector<std::string> environment =
        ChildEnvironment(machine_.folder(), resolved->argumentText, showCommand);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    SpawnAttributes attributes;
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, host.c_str(), nullptr, attributes.get(), argv.data(), envp.data());
    if (error != 0) return CodeOfSpawnError(error);
    // The pid is kept so that ReapChildren can collect its exit status later.
    std::lock_guard lock(mutex_);
    children_.insert(pid);
    *processId = static_cast<DWORD>(pid);
    return kErrorSuccess;
  }

  HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD /*processId*/) override {
    ReapChildren();
    Snapshot snapshot;
    // Without the process flag, the snapshot is empty but still a valid handle. The process id
    // argument is not used.
    if (flags & kTh32csSnapProcess) {
      const int error = ListFolder("/proc", [&](const std::string& name) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(name.c_str(), &end, 10);
        // Only all-digit names are processes. Names such as "self" stop strtoul early and are
        // skipped, as is 0. A process that ends during the listing gives no record and is left
        // out.
        if (*end != '\0' || pid == 0) return;
        if (std::optional<PROCESSENTRY32> record = Record(static_cast<DWORD>(pid))) {
          snapshot.entries.push_back(*record);
        }
      });
      if (error) return kInvalidHandleValue;
    }
    return AddHandle(std::move(snapshot));
  }

  BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) override {
    return Walk(snapshot, entry, true);
  }

  BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) override {
    return Walk(snapshot, entry, false);
  }

  HANDLE OpenProcess(DWORD /*access*/, BOOL /*inheritHandle*/, DWORD processId) override {
    ReapChildren();
    if (processId == 0) return kNullHandle;
    const std::optional<ProcStat> stat = ReadProcStat(processId);
    if (!stat || !IsLive(*stat)) return kNullHandle;
    // The start time is kept so that StillRunning can tell when the id has passed to another
    // process.
    return AddHandle(OpenedProcess{processId, stat->startTime});
  }

  // Through a process descriptor (Linux 5.3 and later), which becomes readable when the process
  // ends; without one there is nothing to wait on, and the caller paces its looks itself.
  bool WaitForExit(DWORD processId, DWORD milliseconds) override {
    ReapChildren();
    // An id of zero, a missing process or a zombie gives false at once.
    const std::optional<ProcStat> stat = processId ? ReadProcStat(processId) : std::nullopt;
    if (!stat || !IsLive(*stat)) return false;
    const Fd process(static_cast<int>(::syscall(SYS_pidfd_open, processId, 0)));
    if (process.get() < 0) return false;
    ::pollfd end{process.get(), POLLIN, 0};
    ::poll(&end, 1, static_cast<int>(std::min<DWORD>(milliseconds, INT_MAX)));
    return true;
  }

  BOOL PsapiEnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb,
                               DWORD* cbNeeded) override {
    // A closed or unknown handle, or one whose process has ended or whose id now belongs to
    // another process, gives FALSE before the module lists are filled.
    if (!StillRunning(process)) return kFalse;
    return rules::FillModuleList(modules, cb, cbNeeded);
  }

  BOOL PsapiGetModuleInformation(HANDLE process, HMODULE module, MODULEINFO* info,
                                 DWORD cb) override {
    if (!StillRunning(process)) return kFalse;
    return rules::FillModuleInformation(module, info, cb);
  }

  BOOL CloseHandle(HANDLE handle) override {
    std::lock_guard lock(mutex_);
    // Both snapshot and process handles close here. An unknown or already closed handle gives
    // FALSE.
    return handles_.erase(handle) ? kTrue : kFalse;
  }

  std::string ArgumentText() override { return options_.argumentText; }

  std::string ProgramFolder() override {
    std::string folder;
    if (DWORD code = OwnFolder(&folder)) {
      throw Error("Find the program's folder on the machine", OwnHostFolder().string(), code);
    }
    return folder;
  }

 private:
  // RunningProgram gives this program's host file. Symbolic links are resolved so the folder is
  // the real one; when that fails, the path as given is used.
  fs::path OwnHostFolder() const {
    std::error_code error;
    const fs::path program = RunningProgram(options_.programPath);
    const fs::path real = fs::weakly_canonical(fs::absolute(program), error);
    return (error ? program : real).parent_path();
  }

  // Returns the code from ToWindowsPath, which is nonzero when the host folder has no Windows name
  // on the machine.
  DWORD OwnFolder(std::string* folder) const {
    return ToWindowsPath(machine_, OwnHostFolder(), folder);
  }

  using Object = std::variant<Snapshot, OpenedProcess>;

  // Collects the exit status of our children that ended, so none lingers as a zombie.
  void ReapChildren() {
    std::lock_guard lock(mutex_);
    // waitpid returns 0 for a child that is still running, and that child stays in the set. A
    // collected child, or any error from waitpid, removes the pid.
    for (auto it = children_.begin(); it != children_.end();) {
      int status = 0;
      const pid_t result = ::waitpid(*it, &status, WNOHANG);
      it = (result == 0) ? std::next(it) : children_.erase(it);
    }
  }

  static std::optional<PROCESSENTRY32> Record(DWORD pid) {
    const std::optional<ProcStat> stat = ReadProcStat(pid);
    if (!stat || !IsLive(*stat)) return std::nullopt;
    PROCESSENTRY32 record{};
    record.dwSize = sizeof(PROCESSENTRY32);
    record.th32ProcessID = pid;
    record.cntThreads = stat->threads;
    record.th32ParentProcessID = stat->parent;
    const std::string name = ProcessName(pid);
    // record was zeroed and at most its size minus one byte is copied, so the name always ends
    // with a terminator.
    std::strncpy(record.szExeFile, name.c_str(), sizeof record.szExeFile - 1);
    return record;
  }

  HANDLE AddHandle(Object object) {
    std::lock_guard lock(mutex_);
    do {
      // Counts up from 1, wraps after 0x7fffffff back to 1 and skips handles still open, so 0 is
      // never handed out.
      nextHandle_ = nextHandle_ >= 0x7fffffff ? 1 : nextHandle_ + 1;
    } while (handles_.count(nextHandle_));
    handles_.emplace(nextHandle_, std::move(object));
    return nextHandle_;
  }

  BOOL Walk(HANDLE handle, PROCESSENTRY32* entry, bool first) {
    // The caller's dwSize must be at least the record's size, as with the Windows call.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) return kFalse;
    std::lock_guard lock(mutex_);
    const auto found = handles_.find(handle);
    if (found == handles_.end()) return kFalse;
    Snapshot* snapshot = std::get_if<Snapshot>(&found->second);
    if (!snapshot) return kFalse;
    // Process32First rewinds the cursor, so a snapshot can be walked more than once.
    if (first) snapshot->next = 0;
    if (snapshot->next >= snapshot->entries.size()) return kFalse;
    *entry = snapshot->entries[snapshot->next++];
    return kTrue;
  }

  // The process behind a handle still runs: same id, same start, not a zombie.
  bool StillRunning(HANDLE handle) {
    ReapChildren();
    // The handle's record is copied under the lock, and /proc is read after the lock is released.
    OpenedProcess process;
    {
      std::lock_guard lock(mutex_);
      const auto found = handles_.find(handle);
      if (found == handles_.end()) return false;
      const OpenedProcess* opened = std::get_if<OpenedProcess>(&found->second);
      if (!opened) return false;
      process = *opened;
    }
    const std::optional<ProcStat> stat = ReadProcStat(process.pid);
    return stat && IsLive(*stat) && stat->startTime == process.startTime;
  }

  Machine machine_;
  ProcessOptions options_;
  std::mutex mutex_;
  std::set<pid_t> children_;
  std::map<HANDLE, Object> handles_;
  HANDLE nextHandle_ = 0;
};

}  // namespace

std::unique_ptr<Processes> MakeProcesses(const Machine& machine, ProcessOptions options) {
  return std::make_unique<PosixProcesses>(machine, std::move(options));
}

std::string TakeArgumentText(const std::vector<std::string>& hostArguments) {
  // The variable is unset after it is copied, so a second call finds none and joins the host
  // arguments instead.
  if (const char* handed = std::getenv("ZENLO_ARGUMENT_TEXT")) {
    std::string text = handed;
    ::unsetenv("ZENLO_ARGUMENT_TEXT");
    return text;
  }
  return JoinArguments(hostArguments);
}

int StartupShowCommand() {
  const char* handed = std::getenv("ZENLO_SHOW");
  const std::string_view show = handed ? handed : "";
  // "0" means hidden and "2" minimized. Any other value, or no variable at all, gives a normal
  // show.
  if (show == "0") return kSwHide;
  if (show == "2") return kSwShowMinimized;
  return kSwShowNormal;
}

}  // namespace platform::posix
