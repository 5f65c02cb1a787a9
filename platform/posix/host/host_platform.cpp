// The host platform on Linux: the emulated machine's services with the FLTK window backend.
#include <unistd.h>

#include "platform/platform.h"
#include "posix_services.h"
#include "ui/fltk_backend.h"

namespace platform {

namespace {

class PosixPlatform : public Platform {
 public:
  PosixPlatform(std::unique_ptr<posix::Services> services)
      : services_(std::move(services)) {}

  Registry& registry() override { return services_->registry(); }
  SysInfo& sysinfo() override { return services_->sysinfo(); }
  Files& files() override { return services_->files(); }
  Processes& processes() override { return services_->processes(); }
  ui::Backend& ui() override { return ui_; }

 private:
  std::unique_ptr<posix::Services> services_;
  posix::FltkBackend ui_;
};

}  // namespace

std::unique_ptr<Platform> OpenHostPlatform(int argc, char** argv) {
  posix::Options options;
  options.hostArguments.assign(argv + std::min(argc, 1), argv + argc);
  return std::make_unique<PosixPlatform>(posix::OpenServices(options));
}

}  // namespace platform
