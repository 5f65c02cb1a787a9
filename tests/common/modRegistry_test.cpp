// The registry module: call sequences, stored bytes, empty-text answers and LastRegResult.
#include "modRegistry.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace zenlo {
namespace {

using platform::HKEY_LOCAL_MACHINE;
using platform::fake::FakePlatform;
constexpr char kKey[] = "SOFTWARE\\Zenlo\\Test";

class ModRegistryTest : public ::testing::Test {
 protected:
  FakePlatform machine;
  modRegistry reg{machine.registry()};
};

TEST_F(ModRegistryTest, WriteStringStoresTheCharactersWithoutTerminatorAndReadsThemBack) {
  struct Row {
    std::string text;
  };
  for (const Row& row : {Row{"abc"}, Row{""}, Row{"C:\\mysql\\bin\\winmysqladmin.exe"}}) {
    SCOPED_TRACE(row.text);
    reg.WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Value", row.text);
    const auto stored = machine.Value(kKey, "Value");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, platform::REG_SZ);
    EXPECT_EQ(stored->bytes, row.text);
    EXPECT_EQ(reg.ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Value"), row.text);
    EXPECT_EQ(reg.LastRegResult(), 0);
  }
}

TEST_F(ModRegistryTest, ReadStopsAtTheFirstNulAndAnswersEveryOtherCaseWithEmptyText) {
  using namespace std::string_literals;
  struct Row {
    const char* what;
    platform::DWORD type;
    std::string bytes;
    std::string expected;
  };
  const Row rows[] = {
      {"terminated", platform::REG_SZ, "abc\0"s, "abc"},
      {"embedded NUL", platform::REG_SZ, "ab\0cd"s, "ab"},
      {"NUL first", platform::REG_SZ, "\0ab"s, ""},
      {"expand string", platform::REG_EXPAND_SZ, "abc\0"s, ""},
      {"multi string", platform::REG_MULTI_SZ, "a\0b\0\0"s, ""},
      {"dword", platform::REG_DWORD, "\x0c\0\0\0"s, ""},
      {"binary", platform::REG_BINARY, "abc"s, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    machine.PutValue(kKey, "V", row.type, row.bytes);
    EXPECT_EQ(reg.ReadRegString(HKEY_LOCAL_MACHINE, kKey, "V"), row.expected);
  }
}

TEST_F(ModRegistryTest, ReadingMissingKeysOrValuesCreatesNothing) {
  EXPECT_EQ(reg.ReadRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", "V"), "");
  EXPECT_FALSE(machine.KeyExists("SOFTWARE\\Missing"));
  EXPECT_NE(reg.LastRegResult(), 0);  // the null handle was closed
  machine.PutValue(kKey, "Other", platform::REG_SZ, "x");
  EXPECT_EQ(reg.ReadRegString(HKEY_LOCAL_MACHINE, kKey, "V"), "");
  EXPECT_EQ(reg.LastRegResult(), 0);
}

TEST_F(ModRegistryTest, EachOperationMakesItsCallsInOrderWhateverTheyReturn) {
  reg.DeleteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", "SetupOnce");
  reg.WriteRegDword(HKEY_LOCAL_MACHINE, kKey, "UsageCount", 12);
  reg.CreateRegKey(HKEY_LOCAL_MACHINE, kKey);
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
  EXPECT_EQ(machine.Value(kKey, "UsageCount")->bytes, std::string("\x0c\0\0\0", 4));
}

TEST_F(ModRegistryTest, WritesCreateMissingKeysAndLeaveOtherValuesAlone) {
  machine.PutValue(kKey, "Keep", platform::REG_SZ, "kept");
  reg.CreateRegKey(HKEY_LOCAL_MACHINE, kKey);
  reg.WriteRegDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\New\\Deep", "N", -1);
  EXPECT_EQ(machine.Value(kKey, "Keep")->bytes, "kept");
  EXPECT_EQ(machine.Value("SOFTWARE\\New\\Deep", "N")->bytes, "\xff\xff\xff\xff");
}

TEST_F(ModRegistryTest, FailuresShowOnlyInLastRegResult) {
  machine.FailCall("RegSetValueExA", platform::ERROR_ACCESS_DENIED);
  reg.WriteRegString(HKEY_LOCAL_MACHINE, kKey, "V", "x");
  EXPECT_FALSE(machine.Value(kKey, "V"));
  EXPECT_EQ(reg.LastRegResult(), 0);  // the close that follows succeeded
}

}  // namespace
}  // namespace zenlo
