// Folder, identity and separator helpers: separators, buffer conventions and failures.
#include "SystemFolders.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace zenlo {
namespace {

// `separator` is what AppendSeparator gives, `backslash` what AppendBackslash gives; they differ
// only on "D:/media/", where a slash counts as an ending for the first but not the second, and
// trailing blanks are judged but kept in the result.
TEST(AppendSeparatorTest, AddsOneSeparatorUnlessTheTrimmedTextEndsInOne) {
  struct Row {
    std::string text, separator, backslash;
  };
  const Row rows[] = {
      {"C:\\WINDOWS", "C:\\WINDOWS\\", "C:\\WINDOWS\\"},
      {"D:\\", "D:\\", "D:\\"},
      {"D:/media/", "D:/media/", "D:/media/\\"},
      {"D:\\media\\ ", "D:\\media\\ ", "D:\\media\\ "},
      {"D:\\media ", "D:\\media \\", "D:\\media \\"},
      {"", "\\", "\\"},
      {"   ", "   \\", "   \\"},
      {"D:\\media\\\t", "D:\\media\\\t\\", "D:\\media\\\t\\"},  // only blanks are trimmed
  };
  for (const Row& row : rows) {
    // The brackets make the leading and trailing blanks visible in a failure's trace.
    SCOPED_TRACE("[" + row.text + "]");
    EXPECT_EQ(AppendSeparator(row.text), row.separator);
    EXPECT_EQ(AppendBackslash(row.text), row.backslash);
  }
}

TEST(SystemFoldersTest, FolderQueriesOnATypicalMachine) {
  platform::fake::FakePlatform machine;
  EXPECT_EQ(QueryWindowsFolder(machine), "C:\\WINDOWS\\");
  EXPECT_EQ(QuerySystemFolder(machine), "C:\\WINDOWS\\system32\\");
  // The bare form is the system folder without its final separator.
  EXPECT_EQ(QuerySystemFolderBare(machine), "C:\\WINDOWS\\system32");
}

TEST(SystemFoldersTest, AFailedFolderQueryGivesTheSeparatorAlone) {
  platform::fake::FakePlatform machine;
  machine.FailCall("GetWindowsDirectoryA", platform::kErrorAccessDenied);
  machine.FailCall("GetSystemDirectoryA", platform::kErrorAccessDenied);
  // A failed query leaves empty text, which the separator rule turns into a lone backslash; the
  // bare form has no separator to add and stays empty.
  EXPECT_EQ(QueryWindowsFolder(machine), "\\");
  EXPECT_EQ(QuerySystemFolder(machine), "\\");
  EXPECT_EQ(QuerySystemFolderBare(machine), "");
}

TEST(SystemFoldersTest, NamesComeBackExactlyAsThePlatformGivesThem) {
  platform::fake::FakePlatform machine;
  for (const std::string& name :
       std::vector<std::string>{"admin", "a", "Zenlo Admin ", std::string(254, 'x')}) {
    SCOPED_TRACE(name);
    machine.userName = name;
    machine.computerName = name;
    EXPECT_EQ(QueryUserName(machine), name);
    EXPECT_EQ(QueryComputerName(machine), name);
  }
}

TEST(SystemFoldersTest, NamesTooLongForTheBufferGiveEmptyText) {
  platform::fake::FakePlatform machine;
  // Too long a name gives empty text rather than a shortened one.
  machine.userName = std::string(255, 'u');
  machine.computerName = std::string(300, 'c');
  EXPECT_EQ(QueryUserName(machine), "");
  EXPECT_EQ(QueryComputerName(machine), "");
}

}  // namespace
}  // namespace zenlo
