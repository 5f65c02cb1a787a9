// Opening the emulated machine: the folder, its hive, the four services over them and the window
// backend the caller chose.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/error.h"
#include "posix_platform.h"
#include "service_parts.h"

namespace platform::posix {

namespace {

namespace fs = std::filesystem;

std::string NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

fs::path HomeFolder() {
  if (std::string home = NonEmptyVariable("HOME"); !home.empty()) return home;
  const passwd* entry = ::getpwuid(::geteuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/";
}

bool IsEmptyFolder(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error) && fs::is_empty(folder, error);
}

// A missing or empty folder becomes a machine; a folder with other things in it is refused,
// so a mistyped ZENLO_MACHINE never litters a folder of the user's.
void PrepareMachine(const Machine& machine, const fs::path& programPath) {
  std::error_code error;
  const fs::path& folder = machine.folder();
  if (!fs::exists(folder, error) || IsEmptyFolder(folder)) {
    CreateMachine(machine, programPath);
    return;
  }
  const bool hasDrives = fs::exists(machine.drivesFolder(), error);
  if (!hasDrives && !fs::exists(machine.hiveFile(), error)) {
    throw Error("Open the machine (the folder holds neither drives nor hive.db)", folder.string(),
                kErrorPathNotFound);
  }
  if (!fs::exists(machine.driveEntry('C') / "WINDOWS" / "system32", error)) {
    CreateMachine(machine, programPath);  // drive C: always exists
  }
}

class OpenedPlatform final : public PosixPlatform {
 public:
  OpenedPlatform(const Machine& machine, const Options& options)
      : machine_(machine),
        hive_(machine.hiveFile()),
        registry_(MakeRegistry(hive_)),
        files_(MakeFiles(machine)),
        sysinfo_(MakeSysInfo()),
        processes_(
            MakeProcesses(machine, {options.programPath, TakeArgumentText(options.hostArguments)})),
        ui_(options.windows ? options.windows(StartupShowCommand()) : nullptr) {}

  Registry& registry() override { return *registry_; }
  Files& files() override { return *files_; }
  SysInfo& sysinfo() override { return *sysinfo_; }
  Processes& processes() override { return *processes_; }
  ui::Backend& ui() override {
    if (!ui_) throw std::logic_error("this program was opened without a window backend");
    return *ui_;
  }
  const fs::path& machineFolder() const override { return machine_.folder(); }

 private:
  Machine machine_;
  Hive hive_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<SysInfo> sysinfo_;
  std::unique_ptr<Processes> processes_;
  std::unique_ptr<ui::Backend> ui_;  // last: windows may use the services while they close
};

}  // namespace

fs::path DefaultMachineFolder() {
  if (std::string machine = NonEmptyVariable("ZENLO_MACHINE"); !machine.empty()) {
    return fs::absolute(machine);
  }
  // The XDG rules ignore a relative XDG_DATA_HOME.
  fs::path data = NonEmptyVariable("XDG_DATA_HOME");
  if (data.empty() || data.is_relative()) data = HomeFolder() / ".local" / "share";
  return data / "zenlo" / "machine";
}

std::unique_ptr<PosixPlatform> OpenPlatform(const Options& options) {
  const Machine machine(options.machineFolder.empty() ? DefaultMachineFolder()
                                                      : options.machineFolder);
  PrepareMachine(machine, options.programPath);
  return std::make_unique<OpenedPlatform>(machine, options);
}

}  // namespace platform::posix
