// A platform that forwards every call to another and adds up the time spent in each kind of call.
#include "timed_platform.h"

#include <string>
#include <utility>
#include <vector>

namespace zenlo::bench {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Every service in one object, as each call only needs to know its bucket.
class TimedPlatform::Parts final : public Registry,
                                   public SysInfo,
                                   public Files,
                                   public Processes,
                                   public ui::Backend {
 public:
  // `inner` and `times` are held by reference, so both must outlive these parts. `times` is the
  // owning TimedPlatform's member.
  Parts(Platform& inner, CallTimes& times) : inner_(inner), times_(times) {}

  // Counts the message boxes answered below; none of them reaches the inner window backend.
  int boxes = 0;

  // Runs `call` and adds its time to `bucket`.
  template <typename Call>
  auto Timed(double& bucket, Call&& call) {
    // The time is added in a destructor, so a call that throws is charged to its bucket too.
    // `return call()` also works when the call returns void.
    struct Adder {
      double& bucket;
      Clock::time_point start = Clock::now();
      ~Adder() { bucket += std::chrono::duration<double>(Clock::now() - start).count(); }
    } adder{bucket};
    // For example, two calls of 0.2 s and 0.3 s into the same bucket leave it 0.5 s higher.
    return call();
  }

  // ---- Registry ----
  LONG RegCreateKeyA(HKEY root, const std::string& subKey, HKEY* result) override {
    // Every registry call, including the closing of a key, is charged to the hive bucket.
    return Timed(times_.hive,
                 [&] { return inner_.registry().RegCreateKeyA(root, subKey, result); });
  }
  LONG RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result) override {
    return Timed(times_.hive, [&] { return inner_.registry().RegOpenKeyA(root, subKey, result); });
  }
  LONG RegQueryValueExA(HKEY key, const std::string& name, DWORD* type, std::uint8_t* data,
                        DWORD* cbData) override {
    return Timed(times_.hive,
                 [&] { return inner_.registry().RegQueryValueExA(key, name, type, data, cbData); });
  }
  LONG RegSetValueExA(HKEY key, const std::string& name, DWORD type, const std::uint8_t* data,
                      DWORD cbData) override {
    return Timed(times_.hive,
                 [&] { return inner_.registry().RegSetValueExA(key, name, type, data, cbData); });
  }
  LONG RegDeleteValueA(HKEY key, const std::string& name) override {
    return Timed(times_.hive, [&] { return inner_.registry().RegDeleteValueA(key, name); });
  }
  LONG RegCloseKey(HKEY key) override {
    return Timed(times_.hive, [&] { return inner_.registry().RegCloseKey(key); });
  }

  // ---- SysInfo ----
  UINT GetWindowsDirectoryA(char* buffer, UINT size) override {
    // The SysInfo queries are charged to the processes bucket together with the process calls.
    return Timed(times_.processes,
                 [&] { return inner_.sysinfo().GetWindowsDirectoryA(buffer, size); });
  }
  UINT GetSystemDirectoryA(char* buffer, UINT size) override {
    return Timed(times_.processes,
                 [&] { return inner_.sysinfo().GetSystemDirectoryA(buffer, size); });
  }
  BOOL GetUserNameA(char* buffer, DWORD* count) override {
    return Timed(times_.processes, [&] { return inner_.sysinfo().GetUserNameA(buffer, count); });
  }
  BOOL GetComputerNameA(char* buffer, DWORD* count) override {
    return Timed(times_.processes,
                 [&] { return inner_.sysinfo().GetComputerNameA(buffer, count); });
  }
  BOOL GetVersionExA(OSVERSIONINFOA* info) override {
    return Timed(times_.processes, [&] { return inner_.sysinfo().GetVersionExA(info); });
  }

  // ---- Files ----
  DWORD CopyFileA(const std::string& from, const std::string& to) override {
    // Only the copy itself goes to copies; every other file call except the flush goes to
    // otherFiles.
    return Timed(times_.copies, [&] { return inner_.files().CopyFileA(from, to); });
  }
  DWORD CreateDirectoryA(const std::string& path) override {
    return Timed(times_.otherFiles, [&] { return inner_.files().CreateDirectoryA(path); });
  }
  DWORD DeleteFileA(const std::string& path) override {
    return Timed(times_.otherFiles, [&] { return inner_.files().DeleteFileA(path); });
  }
  DWORD SetFileAttributesA(const std::string& path, DWORD attributes) override {
    return Timed(times_.otherFiles,
                 [&] { return inner_.files().SetFileAttributesA(path, attributes); });
  }
  DWORD GetFileAttributesA(const std::string& path, DWORD* attributes) override {
    return Timed(times_.otherFiles,
                 [&] { return inner_.files().GetFileAttributesA(path, attributes); });
  }
  DWORD LookupEntry(const std::string& path, std::string* name) override {
    return Timed(times_.otherFiles, [&] { return inner_.files().LookupEntry(path, name); });
  }
  DWORD ListOrdinaryFiles(const std::string& pattern, std::vector<std::string>* names) override {
    // The mark is taken before the listing runs, so the listing's own time is part of the copy
    // loop. Each listing whose pattern contains "\Source\" overwrites the mark, so the last such
    // listing sets it.
    if (pattern.find("\\Source\\") != std::string::npos) times_.copyLoopStart = Clock::now();
    return Timed(times_.otherFiles,
                 [&] { return inner_.files().ListOrdinaryFiles(pattern, names); });
  }
  DWORD WriteTextFile(const std::string& path, const std::vector<std::string>& lines) override {
    return Timed(times_.otherFiles, [&] { return inner_.files().WriteTextFile(path, lines); });
  }
  DWORD ReadFileBytes(const std::string& path, std::string* bytes) override {
    return Timed(times_.otherFiles, [&] { return inner_.files().ReadFileBytes(path, bytes); });
  }
  DWORD ReadThrough(const std::string& path) override {
    return Timed(times_.otherFiles, [&] { return inner_.files().ReadThrough(path); });
  }
  std::vector<std::string> GetLogicalDrives() override {
    return Timed(times_.otherFiles, [&] { return inner_.files().GetLogicalDrives(); });
  }
  DWORD FlushWrittenFiles() override {
    // The flush has a bucket of its own, apart from otherFiles.
    return Timed(times_.flush, [&] { return inner_.files().FlushWrittenFiles(); });
  }

  // ---- Processes ----
  DWORD StartProcess(const std::string& commandLine, int show, DWORD* processId) override {
    return Timed(times_.processes,
                 [&] { return inner_.processes().StartProcess(commandLine, show, processId); });
  }
  HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) override {
    return Timed(times_.processes,
                 [&] { return inner_.processes().CreateToolhelp32Snapshot(flags, processId); });
  }
  BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) override {
    return Timed(times_.processes,
                 [&] { return inner_.processes().Process32First(snapshot, entry); });
  }
  BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) override {
    return Timed(times_.processes,
                 [&] { return inner_.processes().Process32Next(snapshot, entry); });
  }
  HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId) override {
    return Timed(times_.processes,
                 [&] { return inner_.processes().OpenProcess(access, inherit, processId); });
  }
  BOOL PsapiEnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb,
                               DWORD* cbNeeded) override {
    return Timed(times_.processes, [&] {
      return inner_.processes().PsapiEnumProcessModules(process, modules, cb, cbNeeded);
    });
  }
  BOOL PsapiGetModuleInformation(HANDLE process, HMODULE module, MODULEINFO* info,
                                 DWORD cb) override {
    return Timed(times_.processes, [&] {
      return inner_.processes().PsapiGetModuleInformation(process, module, info, cb);
    });
  }
  BOOL CloseHandle(HANDLE handle) override {
    return Timed(times_.processes, [&] { return inner_.processes().CloseHandle(handle); });
  }
  bool WaitForExit(DWORD processId, DWORD milliseconds) override {
    // The waits for other programs go to waits, not processes, so the time spent in process calls
    // excludes how long an outside program ran.
    return Timed(times_.waits,
                 [&] { return inner_.processes().WaitForExit(processId, milliseconds); });
  }
  // These two are forwarded untimed and are counted in no bucket.
  std::string ArgumentText() override { return inner_.processes().ArgumentText(); }
  std::string ProgramFolder() override { return inner_.processes().ProgramFolder(); }

  // ---- Window ----
  int MessageBoxA(const std::string&, const std::string&, unsigned) override {
    // Every box is answered OK without being shown, so the installation runs on without a user.
    // The time a user would spend on the boxes appears nowhere.
    ++boxes;
    return ui::kIdOk;
  }
  void ProcessPendingEvents() override {
    // The waiting form of event processing counts as waits, while the form without a wait below
    // counts as window time.
    Timed(times_.waits, [&] { inner_.ui().ProcessPendingEvents(); });
  }
  void ProcessPendingEventsNoWait() override {
    Timed(times_.window, [&] { inner_.ui().ProcessPendingEventsNoWait(); });
    // This mark is overwritten after every such call, so it ends up at the last call's return.
    // That call closes the copy loop that install.cpp reports.
    times_.copyLoopEnd = Clock::now();
  }
  void ShowWindow(ui::Window& window) override {
    Timed(times_.window, [&] { inner_.ui().ShowWindow(window); });
  }
  void CloseWindow(ui::Window& window) override {
    Timed(times_.window, [&] { inner_.ui().CloseWindow(window); });
  }
  void Run() override {
    Timed(times_.window, [&] { inner_.ui().Run(); });
  }

 private:
  // The platform whose services do the actual work.
  Platform& inner_;
  // The buckets owned by TimedPlatform and filled by Timed.
  CallTimes& times_;
};

// The parts get a reference to times_, so every timed call adds straight into the figures that
// times() returns.
TimedPlatform::TimedPlatform(Platform& inner) : parts_(std::make_unique<Parts>(inner, times_)) {}
TimedPlatform::~TimedPlatform() = default;

// All five accessors return the same Parts object, each seen through a different base class.
Registry& TimedPlatform::registry() { return *parts_; }
SysInfo& TimedPlatform::sysinfo() { return *parts_; }
Files& TimedPlatform::files() { return *parts_; }
Processes& TimedPlatform::processes() { return *parts_; }
ui::Backend& TimedPlatform::ui() { return *parts_; }
// The number of message boxes answered so far; boxes is never reset.
int TimedPlatform::messageBoxes() const { return parts_->boxes; }

}  // namespace zenlo::bench
