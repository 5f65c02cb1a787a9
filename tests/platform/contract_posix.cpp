// The emulated machine on Linux in the contract suite: a fresh machine folder for every row.
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "contract_machine.h"
#include "posix_platform.h"
#include "scratch_folder.h"

namespace contract {
namespace {

namespace fs = std::filesystem;

class PosixMachine : public Machine {
 public:
  PosixMachine() {
    platform::posix::Options options;
    options.machineFolder =
        folder_.path() / "machine";  // not there yet: opening creates the machine
    services_ = platform::posix::OpenPlatform(options);
  }
  ~PosixMachine() override { services_.reset(); }

  platform::Registry& registry() override { return services_->registry(); }
  platform::SysInfo& sysinfo() override { return services_->sysinfo(); }
  platform::Files& files() override { return services_->files(); }
  platform::Processes& processes() override { return services_->processes(); }

  void AddDrive(char letter) override { fs::create_directories(DriveFolder(letter)); }
  void PutFolder(const std::string& path) override { fs::create_directories(HostPath(path)); }
  void PutFile(const std::string& path, const std::string& bytes) override {
    const fs::path host = HostPath(path);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  // A name that begins with a dot is what hides a file here.
  void PutHiddenFile(const std::string& path, const std::string& bytes) override {
    PutFile(path, bytes);
  }
  void MakeReadOnly(const std::string& path) override {
    fs::permissions(HostPath(path), fs::perms::owner_write, fs::perm_options::remove);
  }
  void PutProgram(const std::string& path) override {
    const fs::path host = HostPath(path);
    fs::create_directories(host.parent_path());
    fs::copy_file(ZENLO_CONTRACT_CHILD, host, fs::copy_options::overwrite_existing);
  }
  void EndProgram(platform::DWORD processId) override {
    ::kill(static_cast<pid_t>(processId), SIGKILL);
  }

 private:
  fs::path DriveFolder(char letter) const {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return services_->machineFolder() / "drives" / std::string(1, lower);
  }

  // The rows spell every component as it is to be created, so no case matching is needed.
  fs::path HostPath(const std::string& windowsPath) const {
    std::string rest = windowsPath.substr(std::min<std::size_t>(3, windowsPath.size()));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return DriveFolder(windowsPath.at(0)) / rest;
  }

  zenlo::testing::ScratchFolder folder_{"zenlo-contract"};
  std::unique_ptr<platform::posix::PosixPlatform> services_;
};

const Registration registration{{"posix", [] { return std::make_unique<PosixMachine>(); }}};

}  // namespace
}  // namespace contract
