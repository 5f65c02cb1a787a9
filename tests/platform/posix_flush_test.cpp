// The final flush of the emulated machine reaches every file system that a write went to. The
// test program's own syncfs stands in front of the C library's (a link seam), noting the file
// system of each call before passing it on.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "machine.h"
#include "paths.h"
#include "posix_test_support.h"

namespace {

std::set<dev_t>& SyncedDevices() {
  static std::set<dev_t> devices;
  return devices;
}

}  // namespace

extern "C" int syncfs(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0) SyncedDevices().insert(info.st_dev);
  using Syncfs = int (*)(int);
  static const auto real = reinterpret_cast<Syncfs>(::dlsym(RTLD_NEXT, "syncfs"));
  return real ? real(fd) : 0;
}

namespace posix_test {
namespace {

dev_t DeviceOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_dev;
}

TEST_F(MachineTest, TheFinalFlushSyncsEveryFileSystemWrittenTo) {
  // Drive E: on another file system where the machine has one (a RAM disk), so that two differ.
  std::optional<ScopedVariable> onRam;
  if (fs::is_directory("/dev/shm")) onRam.emplace("TMPDIR", "/dev/shm");
  TempFolder ram("zenlo-flush");
  onRam.reset();
  platform::posix::MapDrive(platform::posix::Machine(machine), 'E', ram.path());
  PutFile(media / "Source" / "a.frm", "table");
  auto platform = Open();
  platform::Files& files = platform->files();
  ASSERT_EQ(files.CopyFileA("D:\\Source\\a.frm", "C:\\a.frm"), 0u);
  ASSERT_EQ(files.WriteTextFile("E:\\my.ini", {"[mysqld]"}), 0u);

  SyncedDevices().clear();
  EXPECT_EQ(files.FlushWrittenFiles(), 0u);
  EXPECT_EQ(SyncedDevices(), (std::set<dev_t>{DeviceOf(DriveC()), DeviceOf(ram.path())}));
  SyncedDevices().clear();
  EXPECT_EQ(files.FlushWrittenFiles(), 0u);
  EXPECT_TRUE(SyncedDevices().empty()) << "a second flush with nothing written syncs nothing";
}

}  // namespace
}  // namespace posix_test
