// zenlo-machine: creates an emulated Windows machine and looks into it (drives, paths, registry).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "hive.h"
#include "machine.h"
#include "paths.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/win_text.h"
#include "posix_platform.h"
#include "reg_command.h"

namespace zenlo::machine {
namespace {

namespace fs = std::filesystem;
using platform::EqualsIgnoreCase;

// The key under HKLM that the usage text names and Logon reads its commands from.
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

void PrintUsage(std::ostream& out) {
  // The reg verb's own usage text, kRegUsage, is appended after the verb list.
  out << "Usage: zenlo-machine VERB [ARGUMENTS]\n"
         "The machine is the folder $ZENLO_MACHINE (default "
         "$XDG_DATA_HOME/zenlo/machine);\nit is created when missing.\n\n"
         "  zenlo-machine init                   create the machine (or what it lacks)\n"
         "  zenlo-machine drive                  list the drives: LETTER:<TAB>HOSTFOLDER\n"
         "  zenlo-machine drive D: HOSTFOLDER    map drive D: to a host folder\n"
         "  zenlo-machine hostpath WINPATH       print the host path of a Windows path\n"
         "  zenlo-machine logon                  start every command of HKLM\\"
      << kRunKey
      << "\n"
         "  zenlo-machine reg ...                the registry, as the platform's reg command:\n"
      << kRegUsage;
}

// A drive given as "D:" or "D".
char DriveLetter(const std::string& text) {
  // Two forms are accepted: a letter followed by a colon, or a letter alone.
  const bool valid = (text.size() == 2 && text[1] == ':') || text.size() == 1;
  // Clearing bit 0x20 upper-cases an ASCII letter: "d:" gives 'd' (0x64) & ~0x20 = 0x44, 'D'. A
  // digit falls outside A to Z and is rejected below, and an invalid form gives 0, rejected the
  // same way.
  const char letter = valid ? static_cast<char>(text[0] & ~0x20) : 0;
  if (letter < 'A' || letter > 'Z') throw UsageError("Not a drive letter: " + text);
  return letter;
}

platform::posix::Options MachineOptions() { return {}; }

int Init() {
  // Init works on the default machine folder directly, without opening the platform first.
  const platform::posix::Machine machine(platform::posix::DefaultMachineFolder());
  platform::posix::CreateMachine(machine, {});
  std::cout << "Machine ready in " << machine.folder().string() << "\n";
  return 0;
}

int Drive(const std::vector<std::string>& arguments) {
  const auto services = platform::posix::OpenPlatform(MachineOptions());
  const platform::posix::Machine machine(services->machineFolder());
  // With no arguments the verb lists the mappings and changes nothing.
  if (arguments.empty()) {
    for (const platform::posix::DriveMapping& drive : machine.MappedDrives()) {
      std::error_code error;
      const fs::path real = fs::canonical(drive.hostFolder, error);
      // If the stored folder cannot be resolved, its link target is shown; if that fails too, the
      // stored text itself is shown.
      const fs::path shown = error ? fs::read_symlink(drive.hostFolder, error) : real;
      std::cout << drive.letter << ":\t" << (shown.empty() ? drive.hostFolder : shown).string()
                << "\n";
    }
    return 0;
  }
  // Mapping needs exactly a letter and a host folder; any other count is a usage error.
  if (arguments.size() != 2) throw UsageError("drive takes a letter and a host folder.");
  platform::posix::MapDrive(machine, DriveLetter(arguments[0]), arguments[1]);
  // The mapping is printed back with the folder's resolved host path.
  std::cout << DriveLetter(arguments[0]) << ":\t" << fs::canonical(arguments[1]).string() << "\n";
  return 0;
}

int HostPath(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) throw UsageError("hostpath takes one Windows path.");
  const auto services = platform::posix::OpenPlatform(MachineOptions());
  fs::path host;
  const platform::DWORD code = platform::posix::ToHostPath(
      platform::posix::Machine(services->machineFolder()), arguments[0], &host);
  // A nonzero code means the path could not be mapped; it is described on stderr and the exit
  // status is 1.
  if (code) {
    std::cerr << "ERROR: " << arguments[0] << ": " << platform::DescribeError(code) << "\n";
    return 1;
  }
  std::cout << host.string() << "\n";
  return 0;
}

int Reg(const std::vector<std::string>& arguments) {
  const auto services = platform::posix::OpenPlatform(MachineOptions());
  platform::posix::Hive hive(platform::posix::Machine(services->machineFolder()).hiveFile());
  // The exit status is whatever RunReg returns.
  return RunReg(hive, arguments, std::cout, std::cerr);
}

// What the platform does at a user's logon: every command of the Run key, not waited for.
int Logon(const std::vector<std::string>& arguments) {
  if (!arguments.empty()) throw UsageError("logon takes no arguments.");
  const auto services = platform::posix::OpenPlatform(MachineOptions());
  platform::posix::Hive hive(platform::posix::Machine(services->machineFolder()).hiveFile());
  platform::posix::KeyId key = 0;
  std::vector<platform::posix::HiveValue> values;
  // A missing Run key or one whose values cannot be listed counts as nothing to start, with status
  // 0.
  if (hive.OpenKey(platform::posix::Hive::kRoot, kRunKey, &key) != 0 ||
      hive.ListValues(key, &values) != 0) {
    std::cout << "Nothing to start.\n";
    return 0;
  }
  int status = 0;
  for (const platform::posix::HiveValue& value : values) {
    // Only REG_SZ and REG_EXPAND_SZ values are taken as commands; values of other types are
    // skipped.
    if (value.type != platform::kRegSz && value.type != platform::kRegExpandSz) continue;
    // The command ends at the first NUL, so a stored terminator is not passed to the process.
    const std::string command = value.bytes.substr(0, value.bytes.find('\0'));
    platform::DWORD pid = 0;
    const platform::DWORD code =
        services->processes().StartProcess(command, platform::kSwShowNormal, &pid);
    if (code) {
      std::cerr << "ERROR: " << value.name << ": " << command << ": "
                << platform::DescribeError(code) << "\n";
      status = 1;
      // One failed start does not stop the rest; it only sets the exit status to 1.
      continue;
    }
    std::cout << "Started " << value.name << ": " << command << " (process " << pid << ")\n";
  }
  return status;
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw UsageError("A verb is needed.");
  const std::string& verb = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (verb == "--help" || verb == "-h" || verb == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  // init takes no arguments; with any it falls through to the unknown-verb error.
  if (verb == "init" && rest.empty()) return Init();
  if (verb == "drive") return Drive(rest);
  if (verb == "hostpath") return HostPath(rest);
  // Only reg is matched without regard to case; the other verbs must match exactly.
  if (EqualsIgnoreCase(verb, "reg")) return Reg(rest);
  if (verb == "logon") return Logon(rest);
  throw UsageError("Unknown verb or arguments: " + verb);
}

}  // namespace
}  // namespace zenlo::machine

int main(int argc, char** argv) {
  try {
    // The program name in argv[0] is left out, so the verb comes first.
    return zenlo::machine::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const zenlo::machine::UsageError& error) {
    std::cerr << "zenlo-machine: " << error.what() << "\n\n";
    zenlo::machine::PrintUsage(std::cerr);
    // A usage error exits with 2 after printing the usage, while a platform error exits with 1.
    return 2;
  } catch (const platform::Error& error) {
    std::cerr << "ERROR: " << error.what() << "\n";
    return 1;
  }
}
