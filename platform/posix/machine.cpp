// The machine folder: where its drives and hive live, and how a machine is created.
#include "machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "hive.h"
#include "host_listing.h"
#include "host_replace.h"
#include "platform/error.h"

namespace platform::posix {

namespace {

namespace fs = std::filesystem;

// Setting or clearing bit 0x20 switches an ASCII letter's case: 'c' (0x63) & ~0x20 gives 'C'
// (0x43). Other characters are altered too, so these only mean something for letters.
char Lower(char letter) { return static_cast<char>(letter | 0x20); }
char Upper(char letter) { return static_cast<char>(letter & ~0x20); }
// Case is folded before the range test, so 'c' and 'C' both pass, while '@' (0x40) folds to '`'
// (0x60), below 'a', and is refused.
bool IsDriveLetter(char letter) { return (letter | 0x20) >= 'a' && (letter | 0x20) <= 'z'; }

DWORD CodeOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kErrorPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    case EEXIST:
      return kErrorAlreadyExists;
  }
  // Any errno not listed above, such as EACCES or EROFS, is reported as access denied.
  return kErrorAccessDenied;
}

void CreateFolders(const fs::path& folder) {
  std::error_code error;
  // Existing folders are not an error, so running CreateMachine again on a whole machine changes
  // nothing.
  fs::create_directories(folder, error);
  if (error) throw Error("Create the folder", folder.string(), CodeOfErrno(error.value()));
}

// Stand-ins are found beside the running program (an installed set of tools), else in the
// build's bin folder (tests and the demo run programs from elsewhere).
std::optional<fs::path> FindStandIn(const fs::path& programPath, const std::string& name) {
  std::vector<fs::path> folders;
  std::error_code error;
  // When the program's path cannot be resolved, only the build's bin folder is searched; the
  // program's own folder otherwise comes first.
  const fs::path program = fs::canonical(RunningProgram(programPath), error);
  if (!error) folders.push_back(program.parent_path());
  folders.emplace_back(ZENLO_BUILD_BIN_DIR);
  for (const fs::path& folder : folders) {
    // A failed check leaves `error` set but is read only as "not here".
    if (fs::is_regular_file(folder / name, error)) return folder / name;
  }
  return std::nullopt;
}

void InstallStandIn(const fs::path& programPath, const std::string& name, const fs::path& to) {
  const std::optional<fs::path> from = FindStandIn(programPath, name);
  if (!from) return;  // not built in this tree: the machine works without it
  if (int error = ReplaceWithCopy(*from, to)) {
    throw Error("Install the stand-in", to.string(), CodeOfErrno(error));
  }
}

}  // namespace

Machine::Machine(const fs::path& folder) : folder_(fs::absolute(folder).lexically_normal()) {
  // An input such as "/m/" normalizes to a path with an empty file name; dropping it gives "/m".
  // The root "/" has no relative path and stays as it is.
  if (!folder_.has_filename() && folder_.has_relative_path()) {
    folder_ = folder_.parent_path();  // no trailing separator, so paths compare
  }
  drivesPrefix_ = drivesFolder().native() + "/";
}

fs::path Machine::driveEntry(char letter) const { return driveEntryString(letter); }

// Both cases of a letter name the same entry: with folder "/m", 'C' and 'c' give "/m/drives/c".
std::string Machine::driveEntryString(char letter) const { return drivesPrefix_ + Lower(letter); }

std::optional<fs::path> Machine::DriveFolder(char letter) const {
  if (!IsDriveLetter(letter)) return std::nullopt;
  const fs::path entry = driveEntry(letter);
  std::error_code error;
  // symlink_status does not follow the link, so a dangling link still counts as a mapped drive.
  if (fs::exists(fs::symlink_status(entry, error))) return entry;
  if (Upper(letter) == 'Z') return fs::path("/");
  return std::nullopt;
}

std::vector<DriveMapping> Machine::MappedDrives() const {
  std::vector<DriveMapping> drives;
  ListFolder(drivesFolder(), [&](const std::string& name) {
    // Only one-letter lower-case names count, so the ".map-<pid>" links that MapDrive leaves
    // behind while it works are never listed as drives.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
      drives.push_back({Upper(name[0]), drivesFolder() / name});
    }
  });
  std::sort(drives.begin(), drives.end(),
            [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
  return drives;
}

void CreateMachine(const Machine& machine, const fs::path& programPath) {
  const fs::path windows = machine.driveEntry('C') / "WINDOWS";
  CreateFolders(windows / "system32");
  // Opening the hive is what creates it; the object is not used further.
  Hive hive(machine.hiveFile());
  InstallStandIn(programPath, "standin-notepad", windows / "notepad.exe");
  InstallStandIn(programPath, "standin-regsvr32", windows / "system32" / "regsvr32.exe");
}

void MapDrive(const Machine& machine, char letter, const fs::path& hostFolder) {
  const std::string drive = std::string(1, Upper(letter)) + ":";
  if (!IsDriveLetter(letter) || Upper(letter) == 'C') {
    throw Error("Map the drive (C: belongs to the machine)", drive, kErrorInvalidParameter);
  }
  std::error_code error;
  const fs::path target = fs::canonical(hostFolder, error);
  if (error || !fs::is_directory(target, error)) {
    throw Error("Map the drive " + drive + " to the folder", hostFolder.string(),
                kErrorPathNotFound);
  }
  const fs::path entry = machine.driveEntry(letter);
  const fs::file_status current = fs::symlink_status(entry, error);
  // Only a link may be replaced here; a real folder there, as drive C:'s is, holds files that the
  // rename would put at risk.
  if (fs::exists(current) && !fs::is_symlink(current)) {
    throw Error("Map the drive (a real folder holds it)", entry.string(), kErrorAlreadyExists);
  }
  CreateFolders(machine.drivesFolder());
  // A new link renamed over the old one: the drive is never missing in between.
  const fs::path temp = machine.drivesFolder() / (".map-" + std::to_string(::getpid()));
  fs::remove(temp, error);
  if (::symlink(target.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), entry.c_str()) != 0) {
    // errno is read before fs::remove, which may change it.
    const int failure = errno;
    fs::remove(temp, error);
    throw Error("Map the drive " + drive, entry.string(), CodeOfErrno(failure));
  }
}

fs::path RunningProgram(const fs::path& programPath) {
  if (!programPath.empty()) return programPath;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // On failure the path is empty, so FindStandIn's canonical fails and only the build folder is
  // searched.
  return error ? fs::path() : self;
}

}  // namespace platform::posix
