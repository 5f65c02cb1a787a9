// The hive of the emulated machine: shared by processes, kept across openings, refused when
// damaged.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "hive.h"
#include "machine.h"
#include "platform/error.h"
#include "posix_test_support.h"

namespace posix_test {
namespace {

using namespace platform;

// Returns a value's raw bytes, or the error code in angle brackets, so one string comparison
// covers both. The open's result is not checked; the buffer bounds a value at 256 bytes.
std::string ValueBytes(Registry& registry, const std::string& key, const std::string& name,
                       DWORD* type = nullptr) {
  HKEY handle = 0;
  std::uint8_t data[256] = {};
  DWORD size = sizeof data;
  DWORD ignored = 0;
  registry.RegOpenKeyA(kHkeyLocalMachine, key, &handle);
  const LONG result = registry.RegQueryValueExA(handle, name, type ? type : &ignored, data, &size);
  registry.RegCloseKey(handle);
  return result == 0 ? std::string(reinterpret_cast<char*>(data), size)
                     : "<" + std::to_string(result) + ">";
}

// Stores exactly text.size() bytes as REG_SZ with no terminator added; a failed ASSERT returns
// only from this helper.
void SetString(Registry& registry, const std::string& key, const std::string& name,
               const std::string& text) {
  HKEY handle = 0;
  ASSERT_EQ(registry.RegCreateKeyA(kHkeyLocalMachine, key, &handle), 0);
  ASSERT_EQ(registry.RegSetValueExA(handle, name, kRegSz,
                                    reinterpret_cast<const std::uint8_t*>(text.data()),
                                    static_cast<DWORD>(text.size())),
            0);
  ASSERT_EQ(registry.RegCloseKey(handle), 0);
}

class HiveTest : public MachineTest {};

// Each process writes its own values, deletes every third, and both overwrite shared names.
// Run as two processes at once; returns the number of calls that failed.
int Churn(Registry& registry, const std::string& who, int count) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    HKEY key = 0;
    // The key is created and closed again on every pass, so the two processes' creates and closes
    // interleave too.
    failures += registry.RegCreateKeyA(kHkeyLocalMachine, "SOFTWARE\\Race\\Level", &key) != 0;
    const std::string own = who + "-" + std::to_string(i);
    const std::string shared = "shared-" + std::to_string(i);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(own.data());
    const auto size = static_cast<DWORD>(own.size());
    failures += registry.RegSetValueExA(key, own, kRegSz, bytes, size) != 0;
    failures += registry.RegSetValueExA(key, shared, kRegSz, bytes, size) != 0;
    // i = 0, 3, 6, ... lose their own value, which later reads back as the missing-value error.
    if (i % 3 == 0) failures += registry.RegDeleteValueA(key, own) != 0;
    failures += registry.RegCloseKey(key) != 0;
  }
  return failures;
}

// Two processes churn the same key at once; afterwards every own value is present or deleted
// according to i % 3, and each shared value holds one writer's whole text.
TEST_F(HiveTest, TwoProcessesWritingAndDeletingAtOnceLoseNothing) {
  constexpr int kCount = 150;
  // The pipe is a start signal: the child blocks on read until the parent writes.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens the hive on its own connection; nothing of the parent's is used.
    char start = 0;
    // Exit codes keep causes apart: 100 for a failed read, 101 if opening throws, else the failure
    // count capped at 99.
    if (::read(go[0], &start, 1) != 1) ::_exit(100);
    try {
      const auto own = Open();
      ::_exit(std::min(Churn(own->registry(), "child", kCount), 99));
    } catch (...) {
      ::_exit(101);
    }
  }
  ASSERT_EQ(::write(go[1], "g", 1), 1);  // both start together
  // The parent uses the fixture's platform; the child opened its own.
  const int parentFailures = Churn(services().registry(), "parent", kCount);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(go[0]);
  ::close(go[1]);
  EXPECT_EQ(parentFailures, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  Registry& registry = services().registry();
  for (const std::string who : {"parent", "child"}) {
    for (int i = 0; i < kCount; ++i) {
      const std::string name = who + "-" + std::to_string(i);
      SCOPED_TRACE(name);
      EXPECT_EQ(ValueBytes(registry, "SOFTWARE\\Race\\Level", name), i % 3 == 0 ? "<2>" : name);
    }
  }
  for (int i = 0; i < kCount; ++i) {
    const std::string winner =
        ValueBytes(registry, "SOFTWARE\\Race\\Level", "shared-" + std::to_string(i));
    EXPECT_TRUE(winner == "parent-" + std::to_string(i) || winner == "child-" + std::to_string(i))
        << winner;  // one whole write or the other, never a torn one
  }
}

// The second write, spelled differently, reaches the same key and value: the stored names keep the
// first spelling, the data is replaced, and the embedded NUL was kept as one of 6 bytes.
TEST_F(HiveTest, ValuesKeepBytesTypeAndFirstSpellingAcrossOpenings) {
  SetString(services().registry(), "SOFTWARE\\Zenlo", "InstallPath", std::string("C:\\a\0b", 6));
  SetString(services().registry(), "software\\ZENLO", "INSTALLPATH", std::string("D:\\x", 4));
  // Closes the platform so the file is read with a Hive of the test's own.
  services_.reset();

  platform::posix::Hive hive(machine / "hive.db");
  platform::posix::KeyId key = 0;
  // Found in other case than stored.
  ASSERT_EQ(hive.OpenKey(platform::posix::Hive::kRoot, "SOFTWARE\\ZENLO", &key), 0);
  std::string path;
  ASSERT_EQ(hive.KeyPath(key, &path), 0);
  EXPECT_EQ(path, "SOFTWARE\\Zenlo");
  std::vector<platform::posix::HiveValue> values;
  ASSERT_EQ(hive.ListValues(key, &values), 0);
  // One value only: the second spelling overwrote rather than added.
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, "InstallPath");
  EXPECT_EQ(values[0].type, kRegSz);
  EXPECT_EQ(values[0].bytes, std::string("D:\\x", 4));
}

// An open handle whose parent key another Hive deletes fails later writes with kErrorKeyDeleted,
// the key is not made anew, and closing still succeeds.
TEST_F(HiveTest, AKeyDeletedElsewhereFailsItsOpenHandleInsteadOfLosingWrites) {
  Registry& registry = services().registry();
  HKEY key = 0;
  ASSERT_EQ(registry.RegCreateKeyA(kHkeyLocalMachine, "SOFTWARE\\Gone\\Deep", &key), 0);

  platform::posix::Hive other(machine / "hive.db");  // another program, e.g. zenlo-machine
  platform::posix::KeyId gone = 0;
  ASSERT_EQ(other.OpenKey(platform::posix::Hive::kRoot, "SOFTWARE\\Gone", &gone), 0);
  ASSERT_EQ(other.DeleteKey(gone), 0);

  const std::uint8_t data[] = {'x'};
  EXPECT_EQ(registry.RegSetValueExA(key, "v", kRegSz, data, 1),
            static_cast<LONG>(platform::kErrorKeyDeleted));
  HKEY reopened = 0;
  EXPECT_EQ(registry.RegOpenKeyA(kHkeyLocalMachine, "SOFTWARE\\Gone\\Deep", &reopened),
            static_cast<LONG>(kErrorFileNotFound));
  EXPECT_EQ(registry.RegCloseKey(key), 0);
}

// Another program in the middle of a write: a raw connection holding the write lock.
class HeldLock {
 public:
  // BEGIN IMMEDIATE takes SQLite's write lock at once; held_ records whether that worked.
  explicit HeldLock(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~HeldLock() { sqlite3_close(db_); }  // an open transaction is rolled back
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return held_; }
  // Rolling back frees the lock for a waiting writer.
  void Release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// Two Hives on one file: the one with a 200 ms lockWait gives up on the held lock, while the
// default one waits long enough for the release.
TEST_F(HiveTest, AHeldLockIsWaitedForAndOnlyAHangGivesUpWithADescribedError) {
  // Closes the platform so only these Hives and the lock touch the file.
  services_.reset();
  const fs::path file = machine / "hive.db";
  platform::posix::Hive hive(file);
  platform::posix::Hive impatient(file, {.lockWait = std::chrono::milliseconds(200)});
  HeldLock lock(file);
  ASSERT_TRUE(lock.held());

  platform::posix::KeyId key = 0;
  EXPECT_EQ(impatient.CreateKey(platform::posix::Hive::kRoot, "SOFTWARE\\Held", &key),
            kErrorRegistryIoFailed);
  // DescribeError must have worded text for this code, not text starting "Error ".
  EXPECT_FALSE(DescribeError(kErrorRegistryIoFailed).starts_with("Error "));

  // The lock goes while the patient hive waits: its write lands.
  std::thread release([&] {
    // 500 ms outlasts the impatient hive's 200 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    lock.Release();
  });
  const DWORD created = hive.CreateKey(platform::posix::Hive::kRoot, "SOFTWARE\\Held", &key);
  // Joined before any ASSERT, so no failing check leaves the thread running while the lock is
  // destroyed.
  release.join();
  ASSERT_EQ(created, kErrorSuccess);
  EXPECT_EQ(hive.SetValue(key, "v", kRegSz, "x"), kErrorSuccess);
}

// A hive file of another kind: a table of its own, as a foreign database would have.
std::string ForeignDatabase(const fs::path& where) {
  // Makes a valid SQLite file with an unrelated table and returns its bytes.
  sqlite3* db = nullptr;
  sqlite3_open(where.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
  return FileBytes(where);
}

// A real hive cut in half: its pages no longer add up.
std::string TruncatedHive(const fs::path& where) {
  {
    // Scoped so the Hive is closed and its file complete before the bytes are read.
    platform::posix::Hive hive(where);
    platform::posix::KeyId key = 0;
    hive.CreateKey(platform::posix::Hive::kRoot, "SOFTWARE\\Filler", &key);
    // 200 values of 200 characters spread the file over many pages, so halving it cuts through
    // them.
    for (int i = 0; i < 200; ++i)
      hive.SetValue(key, "v" + std::to_string(i), kRegSz, std::string(200, 'x'));
  }
  const std::string whole = FileBytes(where);
  return whole.substr(0, whole.size() / 2);
}

// For each damaged hive, opening throws platform::Error naming the hive path, the file stays
// unchanged, and no write-ahead log appears beside it.
TEST(DamagedHive, IsRefusedByNameAndLeftByteForByte) {
  struct Row {
    const char* what;
    std::function<std::string(const fs::path&)> make;
  };
  const Row rows[] = {
      {"not a database", [](const fs::path&) { return std::string(5000, 'z'); }},
      {"another schema", ForeignDatabase},
      {"truncated", TruncatedHive},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder temp;
    const fs::path machineFolder = temp.path() / "machine";
    // The drive C: skeleton exists, so only the hive is at fault.
    fs::create_directories(machineFolder / "drives" / "c" / "WINDOWS" / "system32");
    const fs::path hive = machineFolder / "hive.db";
    // Made under another name and copied in, so the hive path itself never had a connection.
    const std::string bytes = row.make(temp.path() / "made.db");
    PutFile(hive, bytes);

    platform::posix::Options options;
    options.machineFolder = machineFolder;
    try {
      platform::posix::OpenPlatform(options);
      ADD_FAILURE() << "a damaged hive was opened";
    } catch (const platform::Error& error) {
      EXPECT_NE(std::string(error.what()).find(hive.string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(FileBytes(hive), bytes);
    EXPECT_FALSE(fs::exists(machineFolder / "hive.db-wal"));
  }
}

// A missing folder, parents included, is created with the drive skeleton and a hive; a folder
// already holding other files is refused and nothing is added.
TEST(MachineFolder, IsCreatedWhenMissingOrEmptyAndRefusedWhenItHoldsSomethingElse) {
  TempFolder temp;
  platform::posix::Options options;
  options.machineFolder = temp.path() / "new" / "machine";
  EXPECT_NO_THROW(platform::posix::OpenPlatform(options));
  EXPECT_TRUE(fs::is_directory(options.machineFolder / "drives" / "c" / "WINDOWS" / "system32"));
  EXPECT_TRUE(fs::exists(options.machineFolder / "hive.db"));

  options.machineFolder = temp.path() / "documents";
  PutFile(options.machineFolder / "letter.txt", "dear");
  EXPECT_THROW(platform::posix::OpenPlatform(options), platform::Error);
  EXPECT_FALSE(fs::exists(options.machineFolder / "drives"));
}

TEST(MachineFolder, DefaultsToTheXdgDataFolder) {
  struct Row {
    const char* machine;
    const char* dataHome;
    fs::path expected;
  };
  const fs::path home = "/home/someone";
  // ZENLO_MACHINE wins when non-empty; an empty one falls through to XDG_DATA_HOME/zenlo/machine;
  // without that, or with a relative one, HOME/.local/share/zenlo/machine.
  const Row rows[] = {
      {"/srv/machine", "/data", "/srv/machine"},
      {"", "/data", "/data/zenlo/machine"},
      {nullptr, nullptr, home / ".local/share/zenlo/machine"},
      {nullptr, "relative/data", home / ".local/share/zenlo/machine"},  // ignored, as XDG says
  };
  ScopedVariable homeVariable("HOME", home.c_str());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    ScopedVariable machine("ZENLO_MACHINE", row.machine);
    ScopedVariable dataHome("XDG_DATA_HOME", row.dataHome);
    EXPECT_EQ(platform::posix::DefaultMachineFolder(), row.expected);
  }
}

}  // namespace
}  // namespace posix_test
