// A platform that forwards every call to another and adds up the time spent in each kind of call.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/platform.h"

namespace zenlo::bench {

// Seconds spent inside the calls of each kind, and the span of the database copy loop.
struct CallTimes {
  double hive = 0;        // registry calls
  double copies = 0;      // CopyFileA
  double otherFiles = 0;  // every other file call but the flush
  double flush = 0;       // FlushWrittenFiles
  double processes = 0;   // process and system-information calls
  double waits = 0;       // event passes that may wait (the waits for outside programs)
  double window = 0;      // every other call of the window backend
  // From the listing of a Source folder to the end of the last event pass that never waits:
  // the loop that copies the database files.
  std::optional<std::chrono::steady_clock::time_point> copyLoopStart, copyLoopEnd;
};

// Message boxes are counted and answered OK without being shown, so that a run needs nobody.
class TimedPlatform final : public platform::Platform {
 public:
  explicit TimedPlatform(platform::Platform& inner);
  ~TimedPlatform() override;

  platform::Registry& registry() override;
  platform::SysInfo& sysinfo() override;
  platform::Files& files() override;
  platform::Processes& processes() override;
  platform::ui::Backend& ui() override;

  const CallTimes& times() const { return times_; }
  void ResetTimes() { times_ = {}; }
  int messageBoxes() const;

 private:
  class Parts;
  CallTimes times_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace zenlo::bench
