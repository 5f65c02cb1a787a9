// Drives and files of the emulated machine: path translation both ways and host-file behaviour.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "host_copy.h"
#include "host_replace.h"
#include "machine.h"
#include "paths.h"
#include "platform/error.h"
#include "posix_test_support.h"

namespace posix_test {
namespace {

using namespace platform;

class DrivesTest : public MachineTest {
 protected:
  platform::posix::Machine Machine() const { return platform::posix::Machine(machine); }
};

TEST_F(DrivesTest, WindowsPathsFindTheEntriesWhateverTheirCase) {
  PutFile(media / "Media Files" / "Setup.EXE", "x");
  PutFile(media / "twin" / "abc", "exact");
  PutFile(media / "twin" / "ABC", "other case");
  PutFile(DriveC() / "WINDOWS" / "My.ini", "");
  const fs::path d = machine / "drives" / "d";  // the drive's link, as the host resolves it
  struct Row {
    std::string windows;
    fs::path host;  // empty: fails with `code`
    DWORD code = kErrorSuccess;
  };
  const Row rows[] = {
      {"d:\\media files\\setup.exe", d / "Media Files" / "Setup.EXE"},
      {"D:/MEDIA FILES/new folder/x.txt", d / "Media Files" / "new folder" / "x.txt"},
      {"D:\\Media Files\\..\\.\\twin\\\\abc", d / "twin" / "abc"},
      {"D:\\twin\\abc", d / "twin" / "abc"},
      {"D:\\twin\\Abc", d / "twin" / "ABC"},  // no exact spelling: the first in byte order
      {"D:\\twin\\New.txt", d / "twin" / "New.txt"},
      {"D:\\Media Files\\Setup.EXE\\x", d / "Media Files" / "Setup.EXE" / "x"},
      {"D:\\twin\\a?c", {}, kErrorInvalidName},
      {"D:\\..\\..\\twin", d / "twin"},  // never above the drive's root
      {"c:", DriveC()},
      {"C:\\windows\\MY.INI", DriveC() / "WINDOWS" / "My.ini"},
      {"Z:\\", "/"},
      {"Q:\\x", {}, kErrorNotReady},
      {"relative\\x", {}, kErrorPathNotFound},
      {"\\\\server\\share", {}, kErrorPathNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.windows);
    fs::path host = "untouched";
    EXPECT_EQ(platform::posix::ToHostPath(Machine(), row.windows, &host), row.code);
    EXPECT_EQ(host, row.host.empty() ? fs::path("untouched") : row.host);
  }
}

TEST_F(DrivesTest, HostPathsGoBackUnderTheDeepestDrive) {
  fs::create_directories(media / "sub" / "deeper");
  platform::posix::MapDrive(Machine(), 'E', media / "sub");
  struct Row {
    fs::path host;
    std::string windows;
  };
  const Row rows[] = {
      {media, "D:\\"},
      {media / "x.txt", "D:\\x.txt"},
      {media / "sub" / "deeper", "E:\\deeper"},
      {machine / "drives" / "d" / "sub", "E:\\"},  // through the drive's link
      {DriveC() / "WINDOWS", "C:\\WINDOWS"},
      {"/usr/bin", "Z:\\usr\\bin"},
      {media.string() + "-sibling", "Z:" + (media.string() + "-sibling")},
  };
  for (Row row : rows) {
    SCOPED_TRACE(row.host);
    std::replace(row.windows.begin(), row.windows.end(), '/', '\\');
    std::string windows;
    EXPECT_EQ(platform::posix::ToWindowsPath(Machine(), row.host, &windows), 0u);
    EXPECT_EQ(windows, row.windows);
  }
}

TEST_F(DrivesTest, OnlyMappedDrivesAreListedAndAMissingTargetIsNotReady) {
  fs::create_directories(media / "e");
  platform::posix::MapDrive(Machine(), 'e', media / "e");
  EXPECT_EQ(services().files().GetLogicalDrives(),
            (std::vector<std::string>{"C:\\", "D:\\", "E:\\"}));

  fs::remove(media / "e");  // a drive without its medium
  std::string name = "kept";
  EXPECT_EQ(services().files().LookupEntry("E:\\mysql\\Scripts", &name), kErrorNotReady);
  EXPECT_EQ(name, "kept");
  EXPECT_THROW(platform::posix::MapDrive(Machine(), 'F', media / "missing"), platform::Error);
  EXPECT_THROW(platform::posix::MapDrive(Machine(), 'C', media), platform::Error);
}

TEST_F(DrivesTest, AttributesComeFromTheModeAndTheName) {
  PutFile(media / "plain.dll", "x");
  PutFile(media / ".hidden.dll", "x");
  PutFile(media / "locked.dll", "x");
  fs::permissions(media / "locked.dll", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(media / ".cache");
  struct Row {
    std::string path;
    DWORD attributes;
  };
  const Row rows[] = {
      {"D:\\plain.dll", kFileAttributeArchive},
      {"D:\\.hidden.dll", kFileAttributeArchive | kFileAttributeHidden},
      {"D:\\LOCKED.DLL", kFileAttributeArchive | kFileAttributeReadOnly},
      {"D:\\.cache", kFileAttributeDirectory | kFileAttributeHidden},
      {"D:\\", kFileAttributeDirectory},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    DWORD attributes = 0;
    EXPECT_EQ(services().files().GetFileAttributesA(row.path, &attributes), 0u);
    EXPECT_EQ(attributes, row.attributes);
  }

  // Read-only takes every write bit; normal gives the owner's back.
  Files& files = services().files();
  ASSERT_EQ(files.SetFileAttributesA("D:\\plain.dll", kFileAttributeReadOnly), 0u);
  EXPECT_EQ(fs::status(media / "plain.dll").permissions() &
                (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  ASSERT_EQ(files.SetFileAttributesA("D:\\locked.dll", kFileAttributeNormal), 0u);
  EXPECT_NE(fs::status(media / "locked.dll").permissions() & fs::perms::owner_write,
            fs::perms::none);
  EXPECT_EQ(files.DeleteFileA("D:\\plain.dll"), kErrorAccessDenied);  // as Windows refuses
}

// Lists a folder's names, hidden ones included, to see what a write left behind.
std::vector<std::string> AllNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DrivesTest, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile) {
  PutFile(media / "src" / "new.dll", "new bytes");
  fs::permissions(media / "src" / "new.dll", fs::perms::owner_exec, fs::perm_options::add);
  PutFile(media / "dst" / "old.dll", "old bytes");
  // A reader that opened the old file keeps reading the old bytes: the file was replaced, not
  // rewritten in place, so nobody ever sees half of the new one.
  const int reader = ::open((media / "dst" / "old.dll").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);

  Files& files = services().files();
  ASSERT_EQ(files.CopyFileA("D:\\src\\new.dll", "D:\\dst\\OLD.DLL"), 0u);
  ASSERT_EQ(files.WriteTextFile("D:\\dst\\my.ini", {"[mysqld]", "port=3306"}), 0u);
  EXPECT_EQ(files.CopyFileA("D:\\src", "D:\\dst\\folder.dll"), kErrorAccessDenied);
  EXPECT_EQ(files.FlushWrittenFiles(), 0u);  // one pass for every file written above
  EXPECT_EQ(files.FlushWrittenFiles(), 0u);  // and nothing left to do

  char buffer[32] = {};
  EXPECT_EQ(std::string(buffer, ::pread(reader, buffer, sizeof buffer, 0)), "old bytes");
  ::close(reader);
  EXPECT_EQ(FileBytes(media / "dst" / "old.dll"), "new bytes");
  EXPECT_NE(fs::status(media / "dst" / "old.dll").permissions() & fs::perms::owner_exec,
            fs::perms::none);  // a copied program stays runnable
  EXPECT_EQ(FileBytes(media / "dst" / "my.ini"), "[mysqld]\r\nport=3306\r\n");
  EXPECT_EQ(AllNames(media / "dst"), (std::vector<std::string>{"my.ini", "old.dll"}));
}

// An unnamed file named once whole, and a hidden temporary name renamed (where a file system has
// no unnamed files), give the same result, new target or replaced: the bytes, the permission bits
// and the modification time of the source, and no other entry in the folder.
TEST_F(DrivesTest, BothWaysOfWritingPutTheWholeFileInPlaceAndNothingElse) {
  using platform::posix::ReplaceOptions;
  PutFile(media / "src" / "data.myd", "table rows");
  fs::permissions(media / "src" / "data.myd", fs::perms(0750));
  struct stat source {};
  ASSERT_EQ(::stat((media / "src" / "data.myd").c_str(), &source), 0);
  for (const bool unnamed : {true, false}) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (replacing ? ", replacing" : ""));
      fs::remove_all(media / "dst");
      fs::create_directories(media / "dst");
      if (replacing) PutFile(media / "dst" / "data.myd", "old rows, longer than the new ones");
      platform::posix::Fd from;
      struct stat info {};
      ASSERT_EQ(platform::posix::OpenForReading(media / "src" / "data.myd", &from, &info), 0);
      struct stat folderAfter {};
      ASSERT_EQ(platform::posix::ReplaceWithCopy(
                    from.get(), info, media / "dst" / "data.myd",
                    ReplaceOptions{.unnamedFile = unnamed, .folderAfter = &folderAfter}),
                0);
      struct stat copied {};
      ASSERT_EQ(::stat((media / "dst" / "data.myd").c_str(), &copied), 0);
      EXPECT_EQ(FileBytes(media / "dst" / "data.myd"), "table rows");
      EXPECT_EQ(copied.st_mode & 07777, 0750u);
      EXPECT_EQ(copied.st_mtim.tv_sec, source.st_mtim.tv_sec);
      EXPECT_EQ(copied.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
      EXPECT_TRUE(S_ISDIR(folderAfter.st_mode));
      EXPECT_EQ(AllNames(media / "dst"), std::vector<std::string>{"data.myd"});
    }
  }
}

// The exit status of `write` run in a child whose files may not grow past `limit` bytes: a full
// disk in small, without filling one.
int ResultUnderSizeLimit(rlim_t limit, const std::function<int()>& write) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the child
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::_exit(write());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A write that fails half-way (here: at a file size limit) reports the error and leaves the old
// file whole and nothing beside it, in both ways of writing, for copies and for text.
TEST_F(DrivesTest, AWriteCutShortLeavesTheOldFileAndNothingElse) {
  using platform::posix::ReplaceOptions;
  const std::string newBytes(std::size_t{64} * 1024, 'n');
  PutFile(media / "src" / "data.myd", newBytes);
  for (const bool unnamed : {true, false}) {
    for (const bool copy : {true, false}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (copy ? ", copy" : ", bytes"));
      fs::remove_all(media / "dst");
      PutFile(media / "dst" / "data.myd", "old rows");
      const fs::path target = media / "dst" / "data.myd";
      const ReplaceOptions options{.unnamedFile = unnamed};
      const int result = ResultUnderSizeLimit(4096, [&] {
        if (!copy) return platform::posix::ReplaceWithBytes(target, newBytes, options);
        platform::posix::Fd from;
        struct stat info {};
        const int opened =
            platform::posix::OpenForReading(media / "src" / "data.myd", &from, &info);
        return opened ? opened
                      : platform::posix::ReplaceWithCopy(from.get(), info, target, options);
      });
      EXPECT_EQ(result, EFBIG);
      EXPECT_EQ(FileBytes(target), "old rows");
      EXPECT_EQ(AllNames(media / "dst"), std::vector<std::string>{"data.myd"});
    }
  }
}

// Names are matched ignoring case against what the folder holds now: after this process's own
// writes and removals, and after another program's change (seen from the folder's time).
TEST_F(DrivesTest, WritesFindTheEntryOfAnyCaseAsTheFolderHoldsItNow) {
  PutFile(media / "src" / "f", "new");
  Files& files = services().files();
  fs::create_directory(media / "dst");
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> names;  // the folder afterwards
  };
  const Step steps[] = {
      {"copy",
       [&] { EXPECT_EQ(files.CopyFileA("D:\\src\\f", "D:\\dst\\First.dat"), 0u); },
       {"First.dat"}},
      {"copy over in another case",
       [&] { EXPECT_EQ(files.CopyFileA("D:\\src\\f", "D:\\DST\\FIRST.DAT"), 0u); },
       {"First.dat"}},
      {"another program adds a file",
       [&] {
         PutFile(media / "dst" / "Other.DAT", "theirs");
         // Its change shows in the folder's time, whatever the clock's granularity here.
         const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
         ::utimensat(AT_FDCWD, (media / "dst").c_str(), times, 0);
         EXPECT_EQ(files.WriteTextFile("D:\\dst\\other.dat", {"ours"}), 0u);
       },
       {"First.dat", "Other.DAT"}},
      {"delete, then write in another case",
       [&] {
         EXPECT_EQ(files.DeleteFileA("D:\\dst\\first.DAT"), 0u);
         EXPECT_EQ(files.WriteTextFile("D:\\dst\\FIRST.dat", {"again"}), 0u);
       },
       {"FIRST.dat", "Other.DAT"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(AllNames(media / "dst"), step.names);
  }
  EXPECT_EQ(FileBytes(media / "dst" / "Other.DAT"), "ours\r\n");
}

// A name that the folder holds in several spellings: a write takes the exact one, else the
// first in byte order, the first time (the folder is listed) and from the kept listing after.
TEST_F(DrivesTest, AWriteToANameOfSeveralSpellingsTakesTheExactOneElseTheFirst) {
  for (const char* name : {"abc", "ABC", "Abc"}) PutFile(media / "twin" / name, name);
  Files& files = services().files();
  const struct {
    const char* windows;
    const char* written;
  } rows[] = {
      {"D:\\twin\\aBC", "ABC"},
      {"D:\\twin\\abc", "abc"},
      {"D:\\twin\\ABc", "ABC"},
      {"D:\\twin\\Abc", "Abc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.windows);
    EXPECT_EQ(files.WriteTextFile(row.windows, {row.windows}), 0u);
    EXPECT_EQ(FileBytes(media / "twin" / row.written), std::string(row.windows) + "\r\n");
  }
  EXPECT_EQ(AllNames(media / "twin"), (std::vector<std::string>{"ABC", "Abc", "abc"}));
}

// The kernel's copy and the plain one give the same bytes, around the buffer's size and across
// several buffers, with or without the size known beforehand (and with a size that the file has
// outgrown since); a source the kernel cannot copy from (a pipe) falls back to the plain one.
TEST_F(DrivesTest, KernelCopyAndPlainCopyGiveTheSameBytes) {
  using platform::posix::CopyFileContents;
  std::string large(3 * 65536 + 7, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 % 251);
  const std::string contents[] = {"", "x", std::string(65536, 'a'), std::string(65537, 'b'), large};
  const auto size = [](const std::string& bytes, off_t less) {
    return static_cast<off_t>(bytes.size()) - less;
  };
  for (const std::string& bytes : contents) {
    for (const platform::posix::CopyOptions& options :
         {platform::posix::CopyOptions{.kernelCopy = false}, platform::posix::CopyOptions{},
          platform::posix::CopyOptions{.expectedSize = size(bytes, 0)},
          platform::posix::CopyOptions{.expectedSize = size(bytes, 1)}}) {
      SCOPED_TRACE(std::to_string(bytes.size()) + (options.kernelCopy ? " kernel" : " plain") +
                   " expecting " + std::to_string(options.expectedSize));
      PutFile(media / "from", bytes);
      const int from = ::open((media / "from").c_str(), O_RDONLY);
      const int to = ::open((media / "to").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      EXPECT_EQ(CopyFileContents(from, to, options), 0);
      ::close(from);
      ::close(to);
      EXPECT_EQ(FileBytes(media / "to"), bytes);
    }
  }

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ASSERT_EQ(::write(pipe[1], "piped", 5), 5);
  ::close(pipe[1]);
  const int to = ::open((media / "to").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(CopyFileContents(pipe[0], to), 0);
  ::close(pipe[0]);
  ::close(to);
  EXPECT_EQ(FileBytes(media / "to"), "piped");
}

// A process id that no longer runs: a child that has ended and been collected.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(DrivesTest, ReplacingAFileRemovesTheTemporaryFilesItsKilledWritersLeft) {
  const std::string ended = std::to_string(EndedProcess());
  const std::string running = std::to_string(::getpid());
  struct Row {
    std::string name;
    bool removed;
  };
  const Row rows[] = {
      {".big.dat.zenlo-" + ended + "-0-4711", true},
      {".big.dat.zenlo-" + ended + "-12-9", true},
      {".big.dat.zenlo-" + running + "-3-5", false},  // a write still going on
      {".other.dat.zenlo-" + ended + "-0-1", false},  // another target's
      {".big.dat.zenlo-" + ended + "-0-1.zenlo-" + ended + "-0-1", false},
      {".big.dat.zenlo-" + ended + "-x", false},
      {".big.dat.zenlo-+" + ended + "-0-1", false},
      {".big.dat.zenlo-" + ended + "-0-1-2", false},
  };
  PutFile(media / "src" / "big.dat", "new");
  for (const Row& row : rows) PutFile(media / "dst" / row.name, "half a copy");
  ASSERT_EQ(services().files().CopyFileA("D:\\src\\big.dat", "D:\\dst\\big.dat"), 0u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(fs::exists(media / "dst" / row.name), !row.removed);
  }
  EXPECT_EQ(FileBytes(media / "dst" / "big.dat"), "new");
}

TEST_F(DrivesTest, ListingSkipsHiddenFilesFoldersAndOtherEntriesAndSortsByName) {
  for (const char* name : {"b.fr_", "A.frm", ".c.fr_", "C.MYD"})
    PutFile(media / "Source" / name, "x");
  fs::create_directories(media / "Source" / "d.fr_");
  fs::create_symlink(media / "Source" / "A.frm", media / "Source" / "e.fr_");
  fs::create_symlink(media / "nowhere", media / "Source" / "f.fr_");
  std::vector<std::string> names;
  ASSERT_EQ(services().files().ListOrdinaryFiles("d:\\SOURCE\\*.*", &names), 0u);
  EXPECT_EQ(names, (std::vector<std::string>{"A.frm", "b.fr_", "C.MYD", "e.fr_"}));
}

}  // namespace
}  // namespace posix_test
