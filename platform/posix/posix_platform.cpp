// Opening the emulated machine: the folder, its hive, the four services over them and the window
// backend the caller chose.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "assembled_platform.h"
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

// The machine and its hive, which the services use: a base of OpenedPlatform, so that they are
// opened before the services and closed after them.
struct OpenedMachine {
  explicit OpenedMachine(const Machine& machine) : machine(machine), hive(machine.hiveFile()) {}
  Machine machine;
  Hive hive;
};

OwnedServices OpenServices(OpenedMachine& opened, const Options& options) {
  return {
      MakeRegistry(opened.hive), MakeFiles(opened.machine), MakeSysInfo(),
      MakeProcesses(opened.machine, {options.programPath, TakeArgumentText(options.hostArguments)}),
      options.windows ? options.windows(StartupShowCommand()) : nullptr};
}

class OpenedPlatform final : private OpenedMachine, public AssembledPlatform<PosixPlatform> {
 public:
  OpenedPlatform(const Machine& machine, const Options& options)
      : OpenedMachine(machine), AssembledPlatform(OpenServices(*this, options)) {}

  const fs::path& machineFolder() const override { return machine.folder(); }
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
