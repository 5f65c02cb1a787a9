// The in-memory fake in the contract suite.
#include "contract_machine.h"
#include "fake_platform.h"

namespace contract {
namespace {

using platform::fake::FakePlatform;

// One FakePlatform object answers as all four services, so whatever the set-up helpers below put
// into it is exactly what the service calls then read back.
class FakeMachine : public Machine {
 public:
  platform::Registry& registry() override { return fake_; }
  platform::SysInfo& sysinfo() override { return fake_; }
  platform::Files& files() override { return fake_; }
  platform::Processes& processes() override { return fake_; }

  void AddDrive(char letter) override { fake_.AddDrive(letter); }
  void PutFolder(const std::string& path) override { fake_.PutFolder(path); }
  void PutFile(const std::string& path, const std::string& bytes) override {
    fake_.PutFile(path, bytes);
  }
  // The fake hides the file through its attribute flags, hidden together with archive, rather than
  // through its name.
  void PutHiddenFile(const std::string& path, const std::string& bytes) override {
    fake_.PutFile(path, bytes, platform::kFileAttributeHidden | platform::kFileAttributeArchive);
  }
  // Rewrites the file with its current bytes and its current attributes plus read-only; both
  // lookups are dereferenced, so the path must already name an existing file.
  void MakeReadOnly(const std::string& path) override {
    fake_.PutFile(path, *fake_.FileBytes(path),
                  *fake_.Attributes(path) | platform::kFileAttributeReadOnly);
  }
  // Only placeholder bytes are stored, since the fake's StartProcess plays a program instead of
  // running it.
  void PutProgram(const std::string& path) override { fake_.PutFile(path, "program"); }
  void EndProgram(platform::DWORD processId) override { fake_.EndProcess(processId); }

 private:
  FakePlatform fake_;
};

// Adds the fake under the name "fake", which the suite's instantiation uses as the parameter name
// in every contract test name.
const Registration registration{{"fake", [] { return std::make_unique<FakeMachine>(); }}};

}  // namespace
}  // namespace contract
