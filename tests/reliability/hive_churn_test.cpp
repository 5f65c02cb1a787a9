// Two processes writing, reading and deleting in one hive for ten seconds: nothing lost or torn.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "hive.h"
#include "platform/registry.h"
#include "scratch_folder.h"

namespace {

using platform::posix::Hive;
using platform::posix::HiveValue;
using platform::posix::KeyId;

struct Tally {
  int rounds = 0;
  int failures = 0;  // calls that failed or read back something else than written
};

// A few rounds each even on a machine so busy that one process waits out the other's whole
// time slice: the test is about nothing being lost, not about how fair the lock is.
constexpr int kMinimumRounds = 20;

// Until `end`, and at least kMinimumRounds times: writes an own value and a shared one, reads
// the own one back, and deletes every third own value again, reading that it is gone.
Tally Churn(Hive& hive, const std::string& who, std::chrono::steady_clock::time_point end) {
  Tally tally;
  KeyId key = 0;
  if (hive.CreateKey(Hive::kRoot, "SOFTWARE\\Churn", &key) != 0) return {0, 1};
  for (int i = 0; i < kMinimumRounds || std::chrono::steady_clock::now() < end; ++i) {
    const std::string own = who + "-" + std::to_string(i);
    tally.failures += hive.SetValue(key, own, platform::kRegSz, own) != 0;
    tally.failures +=
        hive.SetValue(key, "shared-" + std::to_string(i % 50), platform::kRegSz, own) != 0;
    HiveValue value;
    tally.failures += hive.QueryValue(key, own, &value) != 0 || value.bytes != own;
    if (i % 3 == 0) {
      tally.failures += hive.DeleteValue(key, own) != 0;
      tally.failures += hive.QueryValue(key, own, &value) != platform::kErrorFileNotFound;
    }
    tally.rounds = i + 1;
  }
  return tally;
}

TEST(HiveUnderTwoProcesses, TenSecondsOfWritesReadsAndDeletesLoseNothing) {
  zenlo::testing::ScratchFolder folder("zenlo-churn");
  const auto file = folder.path() / "hive.db";
  { Hive create(file); }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);

  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Tally tally{0, 1};
    try {
      Hive own(file);  // its own connection: nothing of the parent's is shared
      tally = Churn(own, "child", end);
    } catch (...) {
    }
    ::_exit(::write(report[1], &tally, sizeof tally) == sizeof tally ? 0 : 1);
  }
  Hive hive(file);
  const Tally parent = Churn(hive, "parent", end);
  Tally other;
  ASSERT_EQ(::read(report[0], &other, sizeof other), static_cast<ssize_t>(sizeof other));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(report[0]);
  ::close(report[1]);
  std::cerr << "rounds: parent " << parent.rounds << ", child " << other.rounds << "\n";
  EXPECT_EQ(parent.failures, 0);
  EXPECT_EQ(other.failures, 0);
  EXPECT_GT(other.rounds, 0);

  // Every surviving value is one whole write of one process, and the file is sound.
  KeyId key = 0;
  ASSERT_EQ(hive.OpenKey(Hive::kRoot, "SOFTWARE\\Churn", &key), 0u);
  for (const auto& [who, rounds] : {std::pair{"parent", parent.rounds}, {"child", other.rounds}}) {
    for (int i = 0; i < rounds; ++i) {
      const std::string own = std::string(who) + "-" + std::to_string(i);
      HiveValue value;
      const platform::DWORD code = hive.QueryValue(key, own, &value);
      if (i % 3 == 0) {
        EXPECT_EQ(code, platform::kErrorFileNotFound) << own;
      } else {
        EXPECT_TRUE(code == 0 && value.bytes == own) << own;
      }
    }
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

}  // namespace
