// The contract rows' view of one platform implementation: its services plus the set-up they need.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace contract {

// A fresh machine of one implementation. The set-up goes around the services, each
// implementation its own way (a fake's maps, a real machine's host files), so the rows test the
// services and not the set-up.
class Machine {
 public:
  virtual ~Machine() = default;

  virtual platform::Registry& registry() = 0;
  virtual platform::SysInfo& sysinfo() = 0;
  virtual platform::Files& files() = 0;
  virtual platform::Processes& processes() = 0;

  // Maps an empty drive.
  virtual void AddDrive(char letter) = 0;
  // Paths are Windows paths spelled exactly as the entries are to be named; parents are made.
  virtual void PutFolder(const std::string& path) = 0;
  virtual void PutFile(const std::string& path, const std::string& bytes) = 0;
  // A hidden file; its name begins with a dot, which is how some implementations hide it.
  virtual void PutHiddenFile(const std::string& path, const std::string& bytes) = 0;
  virtual void MakeReadOnly(const std::string& path) = 0;
  // A program that runs until EndProgram; StartProcess can start it from that path.
  virtual void PutProgram(const std::string& path) = 0;
  // Ends a program started from PutProgram's file; it may take a moment to be gone.
  virtual void EndProgram(platform::DWORD processId) = 0;

  // The win32 implementation running under Wine: rows where Wine answers otherwise than
  // documented Windows expect Wine's answer there, marked as Wine's difference.
  virtual bool UnderWine() const { return false; }
  // Drives the machine has whatever a row maps, as "Z:\\"; none on a machine made for the row.
  virtual std::vector<std::string> DrivesBeyondTheRows() const { return {}; }
};

struct Implementation {
  std::string name;
  std::function<std::unique_ptr<Machine>()> open;
};

inline void PrintTo(const Implementation& implementation, std::ostream* out) {
  *out << implementation.name;
}

// Every implementation linked into the suite; each adds itself from its own source file.
std::vector<Implementation>& Implementations();

struct Registration {
  explicit Registration(Implementation implementation) {
    Implementations().push_back(std::move(implementation));
  }
};

// Documented Windows behaviour, or Wine's where it differs and the row runs under Wine.
template <typename T>
T WindowsOrWine(const Machine& machine, T windows, T wine) {
  return machine.UnderWine() ? wine : windows;
}

// The suite: each row runs once per implementation on a machine of its own.
class PlatformContract : public ::testing::TestWithParam<Implementation> {
 protected:
  std::unique_ptr<Machine> machine = GetParam().open();
  platform::Registry& registry = machine->registry();
  platform::SysInfo& sysinfo = machine->sysinfo();
  platform::Files& files = machine->files();
  platform::Processes& processes = machine->processes();
};

}  // namespace contract
