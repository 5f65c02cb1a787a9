// Host file writes that never leave a half file: a new file is named only once it is whole.
#include "host_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folder_listings.h"

#include "host_copy.h"
#include "host_fd.h"

namespace platform::posix {

namespace {

// Temporary files of a target NAME are named ".NAME.zenlo-PID-COUNTER-STAMP", PID the writer's.
std::string TemporaryPrefix(std::string_view name) { return "." + std::string(name) + ".zenlo-"; }

// The writer's process id in a temporary file name of the target with `prefix`; nothing for
// any other name.
std::optional<pid_t> TemporaryWriter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  std::array<unsigned long long, 3> fields{};  // PID, COUNTER, STAMP
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fields[i]);
    if (error != std::errc() || end == name.data()) return std::nullopt;
    name.remove_prefix(static_cast<std::size_t>(end - name.data()));
    const bool last = i + 1 == fields.size();
    if (last ? !name.empty() : !name.starts_with('-')) return std::nullopt;
    if (!last) name.remove_prefix(1);
  }
  if (fields[0] == 0 || fields[0] > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(fields[0]);
}

// A killed or crashed writer leaves its temporary file behind, possibly as large as the target:
// each replacement removes those of its own target whose writer no longer runs. A file whose
// process id runs again (reused) stays, to be removed by a later replacement.
// The folder's kept listing finds them without listing the folder for every file written.
void RemoveStaleTemporaries(const FolderAndName& to, const struct stat* folderNow) {
  const std::string prefix = TemporaryPrefix(to.name);
  std::vector<std::string> names;
  if (EntriesStartingWith(to.folder, prefix, &names, folderNow) != 0) return;
  for (const std::string& name : names) {
    const std::optional<pid_t> writer = TemporaryWriter(name, prefix);
    if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH &&
        ::unlink(JoinFolder(to.folder, name).c_str()) == 0) {
      NoteRemoved(to.folder);
    }
  }
}

// A hidden name beside `to` that no entry has yet, chosen afresh on each call.
std::string TemporaryName(const FolderAndName& to) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return JoinFolder(to.folder, TemporaryPrefix(to.name) + std::to_string(::getpid()) + "-" +
                                   std::to_string(counter++) + "-" +
                                   std::to_string(stamp % 100000));
}

// Tries new temporary names until `take` (which creates an entry of that name) succeeds or fails
// for another reason than the name being taken. Returns 0 or an errno value.
int TakeTemporaryName(const FolderAndName& to, std::string* temp,
                      const std::function<int(const std::string&)>& take) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = TemporaryName(to);
    const int error = take(*temp);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// Unnamed files (O_TMPFILE) are used where they can surely be named: through /proc, which needs
// no privilege.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", F_OK) == 0;
  return can;
}

// Errors by which a file system declines unnamed files (or a kernel does not know them).
bool UnnamedFilesDeclined(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives the unnamed file `fd` the name `to`. Returns 0 or an errno value (EEXIST when `to` is
// taken). Naming the open file itself is the cheaper way, but the kernel may allow it only to a
// privileged process (it then answers ENOENT): the way through /proc is taken from then on.
int NameUnnamed(int fd, const std::string& to, int toFolder = AT_FDCWD) {
  static std::atomic<bool> byDescriptor{true};
  if (byDescriptor) {
    if (::linkat(fd, "", toFolder, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return errno;
    byDescriptor = false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), toFolder, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The process's file mode creation mask, read without changing it (umask() would, for a moment
// in which another thread's new file gets the wrong mode); nothing when it cannot be read.
std::optional<mode_t> CreationMask() {
  static const std::optional<mode_t> mask = []() -> std::optional<mode_t> {
    std::string status;
    if (ReadHostFile("/proc/self/status", &status) != 0) return std::nullopt;
    const std::size_t field = status.find("\nUmask:");
    if (field == std::string::npos) return std::nullopt;
    const std::size_t digits = status.find_first_not_of(" \t", field + 7);
    if (digits == std::string::npos) return std::nullopt;
    unsigned value = 0;
    const char* begin = status.data() + digits;
    const auto [end, error] = std::from_chars(begin, status.data() + status.size(), value, 8);
    if (error != std::errc() || end == begin) return std::nullopt;
    return static_cast<mode_t>(value);
  }();
  return mask;
}

// Whether a file created with `mode` has exactly that mode, the creation mask taking nothing.
bool CreatedWithMode(mode_t mode) {
  const std::optional<mode_t> mask = CreationMask();
  return mask && (mode & *mask) == 0;
}

// Fills `fd`, gives it `mode` (when set), and reports the first error.
int Fill(int fd, std::optional<mode_t> mode, const std::function<int(int fd)>& fill) {
  if (int error = fill(fd)) return error;
  return mode && ::fchmod(fd, *mode) != 0 ? errno : 0;
}

// The write through an unnamed file: it gets a name only once it is whole, so a killed writer
// leaves nothing behind, and a new target costs one entry of its folder instead of a temporary
// entry and a rename. An existing target is replaced by a rename from a temporary name.
int ReplaceThroughUnnamed(Fd fd, const std::string& to, const FolderAndName& split, int folderFd,
                          std::optional<mode_t> mode, const std::function<int(int fd)>& fill) {
  if (int error = Fill(fd.get(), mode, fill)) return error;
  int error = folderFd >= 0 ? NameUnnamed(fd.get(), std::string(split.name), folderFd)
                            : NameUnnamed(fd.get(), to);
  if (error == EEXIST) {
    std::string temp;
    error = TakeTemporaryName(split, &temp,
                              [&](const std::string& name) { return NameUnnamed(fd.get(), name); });
    if (!error && (error = Rename(temp, to)) != 0) ::unlink(temp.c_str());
  }
  // Local file systems report write errors before this close; those that delay them (network
  // ones) have no unnamed files.
  const int closed = fd.Close();
  return error ? error : closed;
}

// The write through a named temporary file, where unnamed files are not to be had.
int ReplaceThroughTemporary(const std::string& to, const FolderAndName& split,
                            std::optional<mode_t> mode, const std::function<int(int fd)>& fill) {
  std::string temp;
  Fd fd;
  if (int error = TakeTemporaryName(split, &temp, [&](const std::string& name) {
        fd = Fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        return fd.get() >= 0 ? 0 : errno;
      })) {
    return error;
  }
  int error = Fill(fd.get(), mode, fill);
  if (!error) error = fd.Close();
  if (!error) error = Rename(temp, to);
  if (error) ::unlink(temp.c_str());
  return error;
}

// Writes a new file beside `to` with `fill`, gives it `mode` (when set) and puts it in place of
// `to` in one step. Nothing of it is left behind on a failure. Afterwards one look at the folder
// serves the kept listing, the removal of stale temporary files and the caller.
int ReplaceAtomically(const std::string& to, std::optional<mode_t> mode,
                      const std::function<int(int fd)>& fill, const ReplaceOptions& options) {
  FolderAndName split = SplitFolder(to);
  if (split.folder.empty()) split.folder = ".";
  const std::string& folder = split.folder;
  int error = 0;
  Fd fd;
  if (options.unnamedFile && CanNameUnnamedFiles()) {
    // Created with its final mode where the creation mask leaves it whole: one call less a file.
    const bool modeAtCreation = mode && CreatedWithMode(*mode);
    const int flags = O_TMPFILE | O_WRONLY | O_CLOEXEC;
    const mode_t created = modeAtCreation ? *mode : 0666;
    fd = Fd(options.folderFd >= 0 ? ::openat(options.folderFd, ".", flags, created)
                                  : ::open(folder.c_str(), flags, created));
    if (fd.get() < 0 && !UnnamedFilesDeclined(errno)) error = errno;
    if (fd.get() >= 0 && modeAtCreation) mode.reset();
  }
  if (!error) {
    error = fd.get() >= 0
                ? ReplaceThroughUnnamed(std::move(fd), to, split, options.folderFd, mode, fill)
                : ReplaceThroughTemporary(to, split, mode, fill);
  }
  struct stat now {};
  const bool looked =
      (options.folderFd >= 0 ? ::fstat(options.folderFd, &now) : ::stat(folder.c_str(), &now)) == 0;
  if (looked && !error) NoteCreated(folder, split.name, now);
  // On a failure, too: a full disk may be full of them.
  RemoveStaleTemporaries(split, looked && !error ? &now : nullptr);
  if (looked && !error && options.folderAfter) *options.folderAfter = now;
  return error;
}

}  // namespace

int ReplaceWithCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
  Fd source;
  struct stat info {};
  if (int error = OpenForReading(from, &source, &info)) return error;
  return ReplaceWithCopy(source.get(), info, to.native());
}

int ReplaceWithCopy(int from, const struct stat& info, const std::string& to,
                    const ReplaceOptions& options) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return ReplaceAtomically(
      to, mode_t{info.st_mode & 0777},
      [&](int fd) {
        if (int error = CopyFileContents(from, fd, {.expectedSize = info.st_size})) return error;
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        return ::futimens(fd, times) == 0 ? 0 : errno;
      },
      options);
}

int ReplaceWithBytes(const std::filesystem::path& to, std::string_view bytes,
                     const ReplaceOptions& options) {
  std::optional<mode_t> mode;
  struct stat existing {};
  if (::stat(to.c_str(), &existing) == 0) mode = existing.st_mode & 0777;
  return ReplaceAtomically(
      to.native(), mode, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, options);
}

}  // namespace platform::posix
