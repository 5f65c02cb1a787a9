// The machine folder: where its drives and hive live, and how a machine is created.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::posix {

struct DriveMapping {
  char letter;                       // 'C'
  std::filesystem::path hostFolder;  // drives/<letter> as the host resolves it
};

// One machine folder. Cheap to copy; reads the drive map afresh at each call, so a drive mapped
// by zenlo-machine while a program runs is seen at once.
class Machine {
 public:
  explicit Machine(const std::filesystem::path& folder);  // made absolute

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path hiveFile() const { return folder_ / "hive.db"; }
  std::filesystem::path drivesFolder() const { return folder_ / "drives"; }
  // drives/<lower-case letter>, whether or not it exists.
  std::filesystem::path driveEntry(char letter) const;
  // The same as a string, which every path below a drive starts from (cheaper than a path).
  std::string driveEntryString(char letter) const;

  // The host folder of a drive, nothing when the letter is not mapped. Z: is the host's root
  // unless mapped explicitly. The folder may not exist (a dangling link: drive not ready).
  std::optional<std::filesystem::path> DriveFolder(char letter) const;
  // The drives that drives/ maps, in letter order.
  std::vector<DriveMapping> MappedDrives() const;

 private:
  std::filesystem::path folder_;
  std::string drivesPrefix_;  // "<folder>/drives/"
};

// Creates whatever a machine lacks and is never destructive: drive C: with WINDOWS and
// WINDOWS\system32, the hive, and the stand-ins of notepad.exe and regsvr32.exe (copied from
// beside `programPath`, else from the build's bin folder; skipped when not built). Throws
// platform::Error on failure, and for a damaged hive.
void CreateMachine(const Machine& machine, const std::filesystem::path& programPath);

// Maps drive `letter` (not C:) to an existing host folder through a symlink, replacing an
// earlier mapping. Throws platform::Error when the folder is missing or the letter is taken by
// a real folder.
void MapDrive(const Machine& machine, char letter, const std::filesystem::path& hostFolder);

// The running program's host file: `programPath` when given, else /proc/self/exe.
std::filesystem::path RunningProgram(const std::filesystem::path& programPath);

}  // namespace platform::posix
