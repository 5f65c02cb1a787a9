// Assembling the Windows platform: the four services and the caller's window backend.
#include <stdexcept>

#include "service_parts.h"
#include "win32_platform.h"

namespace platform::win32 {

namespace {

class OpenedPlatform final : public Platform {
 public:
  explicit OpenedPlatform(const Options& options)
      : registry_(MakeRegistry()),
        files_(MakeFiles()),
        sysinfo_(MakeSysInfo()),
        processes_(MakeProcesses()),
        ui_(options.windows ? options.windows(StartupShowCommand()) : nullptr) {}

  Registry& registry() override { return *registry_; }
  Files& files() override { return *files_; }
  SysInfo& sysinfo() override { return *sysinfo_; }
  Processes& processes() override { return *processes_; }
  ui::Backend& ui() override {
    if (!ui_) throw std::logic_error("this program was opened without a window backend");
    return *ui_;
  }

 private:
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<SysInfo> sysinfo_;
  std::unique_ptr<Processes> processes_;
  std::unique_ptr<ui::Backend> ui_;  // last: windows may use the services while they close
};

}  // namespace

std::unique_ptr<Platform> OpenPlatform(const Options& options) {
  return std::make_unique<OpenedPlatform>(options);
}

}  // namespace platform::win32
