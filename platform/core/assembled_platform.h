// A platform made of services that an implementation has opened: what each OpenPlatform returns.
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/platform.h"

namespace platform {

// The services of one opened platform. The window backend is declared last, so that it goes
// first: windows may still call on the services while they close.
struct OwnedServices {
  std::unique_ptr<Registry> registry;
  std::unique_ptr<Files> files;
  std::unique_ptr<SysInfo> sysinfo;
  std::unique_ptr<Processes> processes;
  std::unique_ptr<ui::Backend> ui;  // none for programs opened without windows
};

// `Base` (Platform, or an implementation's own extension of it) over the services it owns.
template <typename Base = Platform>
class AssembledPlatform : public Base {
 public:
  explicit AssembledPlatform(OwnedServices services) : services_(std::move(services)) {}

  Registry& registry() override { return *services_.registry; }
  Files& files() override { return *services_.files; }
  SysInfo& sysinfo() override { return *services_.sysinfo; }
  Processes& processes() override { return *services_.processes; }
  ui::Backend& ui() override {
    if (!services_.ui) throw std::logic_error("this program was opened without a window backend");
    return *services_.ui;
  }

 private:
  OwnedServices services_;
};

}  // namespace platform
