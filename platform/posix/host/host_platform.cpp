// The host platform on Linux: the emulated machine with the FLTK window backend.
#include "platform/platform.h"
#include "posix_platform.h"
#include "ui/fltk_backend.h"

namespace platform {

std::unique_ptr<Platform> OpenHostPlatform(int argc, char** argv) {
  posix::FltkBackend::StartPreparing();  // beside the machine's opening
  posix::Options options;
  options.hostArguments.assign(argv + std::min(argc, 1), argv + argc);
  options.windows = [](int showCommand) {
    return std::make_unique<posix::FltkBackend>(showCommand);
  };
  return posix::OpenPlatform(options);
}

std::unique_ptr<ui::Backend> OpenHostUi() { return std::make_unique<posix::FltkBackend>(); }

}  // namespace platform
