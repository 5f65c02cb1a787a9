// The registry module: call sequences, stored bytes, empty-text answers and LastRegResult.
#include "modRegistry.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "platform/error.h"

namespace zenlo {
namespace {

using platform::kHkeyLocalMachine;
using platform::fake::FakePlatform;
// The key under HKEY_LOCAL_MACHINE that every test writes to and reads from.
constexpr char kKey[] = "SOFTWARE\\Zenlo\\Test";

class ModRegistryTest : public ::testing::Test {
 protected:
  // `machine` is declared before `reg`, so it is built first: `reg` takes its registry service in
  // its initialiser.
  FakePlatform machine;
  modRegistry reg{machine.registry()};
};

// The stored bytes equal the text with no trailing NUL, so "" stores zero bytes; reading it back
// gives "" with LastRegResult 0.
TEST_F(ModRegistryTest, WriteStringStoresTheCharactersWithoutTerminatorAndReadsThemBack) {
  struct Row {
    std::string text;
  };
  for (const Row& row : {Row{"abc"}, Row{""}, Row{"C:\\mysql\\bin\\winmysqladmin.exe"}}) {
    SCOPED_TRACE(row.text);
    reg.WriteRegString(kHkeyLocalMachine, kKey, "Value", row.text);
    const auto stored = machine.Value(kKey, "Value");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, platform::kRegSz);
    EXPECT_EQ(stored->bytes, row.text);
    EXPECT_EQ(reg.ReadRegString(kHkeyLocalMachine, kKey, "Value"), row.text);
    EXPECT_EQ(reg.LastRegResult(), 0);
  }
}

// Only string-typed values are read, cut at the first NUL ("ab\0cd" gives "ab"); every other type
// answers "", even when its bytes look like text, as the expand-string row "abc\0" shows.
TEST_F(ModRegistryTest, ReadStopsAtTheFirstNulAndAnswersEveryOtherCaseWithEmptyText) {
  using namespace std::string_literals;
  struct Row {
    const char* what;
    platform::DWORD type;
    std::string bytes;
    std::string expected;
  };
  const Row rows[] = {
      {"terminated", platform::kRegSz, "abc\0"s, "abc"},
      {"embedded NUL", platform::kRegSz, "ab\0cd"s, "ab"},
      {"NUL first", platform::kRegSz, "\0ab"s, ""},
      {"expand string", platform::kRegExpandSz, "abc\0"s, ""},
      {"multi string", platform::kRegMultiSz, "a\0b\0\0"s, ""},
      {"dword", platform::kRegDword, "\x0c\0\0\0"s, ""},
      {"binary", platform::kRegBinary, "abc"s, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row overwrites the same value, so no row sees a value another row left.
    machine.PutValue(kKey, "V", row.type, row.bytes);
    EXPECT_EQ(reg.ReadRegString(kHkeyLocalMachine, kKey, "V"), row.expected);
  }
}

TEST_F(ModRegistryTest, ReadingMissingKeysOrValuesCreatesNothing) {
  EXPECT_EQ(reg.ReadRegString(kHkeyLocalMachine, "SOFTWARE\\Missing", "V"), "");
  EXPECT_FALSE(machine.KeyExists("SOFTWARE\\Missing"));
  EXPECT_NE(reg.LastRegResult(), 0);  // the null handle was closed
  machine.PutValue(kKey, "Other", platform::kRegSz, "x");
  // The key exists but the value does not, and LastRegResult is 0 here: an empty answer with a
  // zero result does not mean the value exists and is empty.
  EXPECT_EQ(reg.ReadRegString(kHkeyLocalMachine, kKey, "V"), "");
  EXPECT_EQ(reg.LastRegResult(), 0);
}

// Once the open has failed, the delete and the close are still made, on the null handle, and each
// result is recorded; the writes create the key before setting the value and close it afterwards.
TEST_F(ModRegistryTest, EachOperationMakesItsCallsInOrderWhateverTheyReturn) {
  reg.DeleteRegValue(kHkeyLocalMachine, "SOFTWARE\\Missing", "SetupOnce");
  reg.WriteRegDword(kHkeyLocalMachine, kKey, "UsageCount", 12);
  reg.CreateRegKey(kHkeyLocalMachine, kKey);
  const std::vector<std::string> expected = {
      "RegOpenKeyA(HKLM, SOFTWARE\\Missing) -> 2",
      "RegDeleteValueA(0, SetupOnce) -> 6",
      "RegCloseKey(0) -> 6",
      "RegCreateKeyA(HKLM, SOFTWARE\\Zenlo\\Test)",
      "RegSetValueExA(SOFTWARE\\Zenlo\\Test, UsageCount, REG_DWORD, 12)",
      "RegCloseKey(SOFTWARE\\Zenlo\\Test)",
      "RegCreateKeyA(HKLM, SOFTWARE\\Zenlo\\Test)",
      "RegCloseKey(SOFTWARE\\Zenlo\\Test)",
  };
  EXPECT_EQ(machine.calls, expected);
  EXPECT_FALSE(machine.KeyExists("SOFTWARE\\Missing"));
  // The number 12 is stored as four bytes, least significant first: 0x0c then three zero bytes.
  EXPECT_EQ(machine.Value(kKey, "UsageCount")->bytes, std::string("\x0c\0\0\0", 4));
}

// Creating an existing key keeps its values, and a DWORD write under a missing nested path creates
// the whole path.
TEST_F(ModRegistryTest, WritesCreateMissingKeysAndLeaveOtherValuesAlone) {
  machine.PutValue(kKey, "Keep", platform::kRegSz, "kept");
  reg.CreateRegKey(kHkeyLocalMachine, kKey);
  reg.WriteRegDword(kHkeyLocalMachine, "SOFTWARE\\New\\Deep", "N", -1);
  EXPECT_EQ(machine.Value(kKey, "Keep")->bytes, "kept");
  // -1 is stored as four 0xff bytes.
  EXPECT_EQ(machine.Value("SOFTWARE\\New\\Deep", "N")->bytes, "\xff\xff\xff\xff");
}

TEST_F(ModRegistryTest, FailuresShowOnlyInLastRegResult) {
  // Access denied is not among the hive failures below, so the write returns normally and the
  // value is simply absent.
  machine.FailCall("RegSetValueExA", platform::kErrorAccessDenied);
  reg.WriteRegString(kHkeyLocalMachine, kKey, "V", "x");
  EXPECT_FALSE(machine.Value(kKey, "V"));
  EXPECT_EQ(reg.LastRegResult(), 0);  // the close that follows succeeded
}

// A hive that cannot keep a value (full disk, an I/O failure or a lock held past the wait,
// damage) stops the program: a value silently missing would pass for an installed one.
TEST_F(ModRegistryTest, AFailedHiveRaisesNamingTheValue) {
  const platform::DWORD codes[] = {platform::kErrorDiskFull, platform::kErrorHandleDiskFull,
                                   platform::kErrorRegistryIoFailed,
                                   platform::kErrorRegistryCorrupt};
  for (const platform::DWORD code : codes) {
    SCOPED_TRACE(code);
    // The failure is armed again for each code before the write.
    machine.FailCall("RegSetValueExA", code, {}, 1);
    try {
      reg.WriteRegString(kHkeyLocalMachine, kKey, "V", "x");
      // ADD_FAILURE rather than FAIL, so a code that fails to raise does not stop the remaining
      // codes from being tried.
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.operation(), "Write the registry value");
      // The subject spells out the hive's full name and appends the value name to the key path.
      EXPECT_EQ(error.subject(), "HKEY_LOCAL_MACHINE\\" + std::string(kKey) + "\\V");
      EXPECT_EQ(error.code(), code);
    }
  }
}

}  // namespace
}  // namespace zenlo
