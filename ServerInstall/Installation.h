// The installation engine: the work done on Finish and everything it writes.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ModZenlo.h"
#include "ProgressView.h"
#include "modRegistry.h"
#include "platform/platform.h"

namespace zenlo {

// The installer's answers always lie on drive C:, whatever the install drive.
inline constexpr char kResponseFile[] = "C:\\Setup.iss";

// How the wait for the database server gives up. The defaults are what the wizard uses; tests
// pass a clock they move themselves.
struct InstallationOptions {
  // Time allowed for the server's folder to appear after its installer was seen ending: an
  // installer may end well before the last folder it creates shows on disk.
  std::chrono::milliseconds installerGrace{30000};
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// Runs on the window's thread; reads the installation settings and shows its progress through
// `progress`. A failure outside the steps whose errors are ignored leaves as platform::Error.
class Installation {
 public:
  Installation(platform::Platform& platform, ProgressView& progress, const ModZenlo& settings,
               modRegistry& registry, InstallationOptions options = {})
      : platform_(platform),
        progress_(progress),
        settings_(settings),
        registry_(registry),
        options_(std::move(options)) {}

  void RunInstallation();
  void WriteMyIni();
  void WriteSetupIss();
  void RegisterODBCDriver();

 private:
  void SetLabel(const std::string& text);
  void SetValue(int value);
  bool ServerMarkerPresent();
  void InstallDatabaseServer();
  std::string InstallerEndedWithoutMarker() const;
  void StartServer();
  void CopyDatabaseFiles();
  void CopyDriverFiles();

  platform::Platform& platform_;
  ProgressView& progress_;
  const ModZenlo& settings_;
  modRegistry& registry_;
  InstallationOptions options_;
};

// The name a product database file gets in the server's data folder: a name ending in "fr_"
// or "my_" (any case) has its last character replaced by "m" or "d"; any other stays as listed.
std::string DatabaseFileName(std::string_view listedName);

}  // namespace zenlo
