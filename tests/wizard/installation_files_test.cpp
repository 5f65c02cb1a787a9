// What the installation writes: my.ini, the response file, the driver's entries, the new names.
#include <cstdint>

#include "installation_expected.h"
#include "installation_fixture.h"

namespace zenlo::enginetest {
namespace {

using platform::kRegDword;
using platform::kRegSz;

// Replaces every occurrence from left to right. The search resumes after the inserted text, so a
// replacement that itself contains `from` is not rescanned. For example, Replaced("=C:/a=C:/b",
// "=C:/", "=D:/") gives "=D:/a=D:/b".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Counts overlapping occurrences, because each search starts one character after the last match.
// CountOf("aaa", "aa") is 2. The tests use it to count CR LF line ends and drive prefixes.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(InstallationTest, ConfigurationFilesAreWrittenWholeForTheInstallDrive) {
  struct Row {
    const char* drive;
    std::string myIni, setupIss;
  };
  // On D: only the drive of the server paths changes: the four of my.ini, szDir of Setup.iss.
  const Row rows[] = {
      {"C:", kMyIniOnC, kSetupIssOnC},
      {"D:", Replaced(kMyIniOnC, "=C:/", "=D:/"), Replaced(kSetupIssOnC, "=C:\\", "=D:\\")},
  };
  // These guard the expected texts themselves: if the replacements had reached more or fewer lines
  // than the four in my.ini and the one in Setup.iss, the table would be wrong before the engine
  // is even tested.
  ASSERT_EQ(CountOf(rows[1].myIni, "D:/"), 4u);
  ASSERT_EQ(CountOf(rows[1].setupIss, "D:\\"), 1u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.drive);
    // Earlier files, longer than the new ones: nothing of them may survive.
    machine.PutFile("C:\\WINDOWS\\my.ini", std::string(4000, 'x'));
    machine.PutFile("C:\\Setup.iss", std::string(4000, 'y'));
    settings.installDrive = row.drive;
    // The engine is built after installDrive is set, so each row gets one that reads that row's
    // drive. The two files are still written at C:\WINDOWS and C:\, whatever the drive.
    Installation engine(machine, progress, settings, registry);

    engine.WriteMyIni();
    engine.WriteSetupIss();

    EXPECT_EQ(machine.FileBytes("C:\\WINDOWS\\my.ini"), row.myIni);
    EXPECT_EQ(machine.FileBytes("C:\\Setup.iss"), row.setupIss);
    // Replacing the drive does not change the line count, so both rows expect 19 and 28.
    EXPECT_EQ(CountOf(row.myIni, "\r\n"), 19u);
    EXPECT_EQ(CountOf(row.setupIss, "\r\n"), 28u);
  }
}

TEST_F(InstallationTest, MyIniLiesInTheWindowsFolderOfTheMachine) {
  settings.windowsFolder = "C:\\WINNT\\";
  machine.PutFolder("C:\\WINNT");
  Installation(machine, progress, settings, registry).WriteMyIni();
  EXPECT_EQ(machine.FileBytes("C:\\WINNT\\my.ini"), kMyIniOnC);
}

constexpr char kDriverKey[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver";
constexpr char kDriverList[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";

// The seeded state holds another driver in the list, an old Driver path, a UsageCount of 3 as a
// little-endian DWORD and a Debug value the installation does not write. The old Driver path is 19
// bytes: 18 characters plus a NUL.
TEST_F(InstallationTest, DriverEntriesOverwriteTheirOwnValuesAndLeaveOthers) {
  machine.PutValue(kDriverList, "SQL Server", kRegSz, "Installed");
  machine.PutValue(kDriverKey, "UsageCount", kRegDword, std::string("\x03\x00\x00\x00", 4));
  machine.PutValue(kDriverKey, "Driver", kRegSz, std::string("E:\\old\\myodbc3.dll\0", 19));
  machine.PutValue(kDriverKey, "Debug", kRegSz, "1");
  // The three path values are expected under this system directory, not under
  // settings.windowsFolder.
  machine.systemDirectory = "C:\\WINNT\\System32";

  Installation(machine, progress, settings, registry).RegisterODBCDriver();

  // In the order they are written, the list of drivers first; then the values left alone.
  struct Row {
    const char* key;
    const char* name;
    platform::DWORD type;
    std::string bytes;
    // False marks a value seeded beforehand: it must survive unchanged and must not appear among
    // the writes.
    bool written = true;
  };
  // The written rows are listed in the order of the RegSetValueExA calls. UsageCount is expected
  // as 12 (0x0c) whatever it was before, and the paths carry no trailing NUL.
  const Row rows[] = {
      {kDriverList, "MySQL ODBC 3.51 Driver", kRegSz, "Installed"},
      {kDriverKey, "Driver", kRegSz, "C:\\WINNT\\System32\\myodbc3.dll"},
      {kDriverKey, "UsageCount", kRegDword, std::string("\x0c\x00\x00\x00", 4)},
      {kDriverKey, "Setup", kRegSz, "C:\\WINNT\\System32\\myodbc3.dll"},
      {kDriverKey, "APILevel", kRegSz, "2"},
      {kDriverKey, "ConnectFunctions", kRegSz, "YYN"},
      {kDriverKey, "DriverODBCVer", kRegSz, "03.51"},
      {kDriverKey, "FileUsage", kRegSz, "0"},
      {kDriverKey, "FileExtns", kRegSz, "*.txt"},
      {kDriverKey, "SQLLevel", kRegSz, "1"},
      {kDriverKey, "CPTimeout", kRegSz, "60"},
      {kDriverKey, "DSNHelpFile", kRegSz, "C:\\WINNT\\System32\\my3dsn.hlp"},
      {kDriverList, "SQL Server", kRegSz, "Installed", false},
      {kDriverKey, "Debug", kRegSz, "1", false},
  };
  std::vector<std::string> expectedWrites;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto value = machine.Value(row.key, row.name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, row.type);
    EXPECT_EQ(value->bytes, row.bytes);
    if (row.written) expectedWrites.push_back(std::string(row.key) + ", " + row.name);
  }
  std::vector<std::string> writes;  // "<key>, <name>" of each write, in order
  // Each record line begins with the 15 characters "RegSetValueExA(". The slice runs from there to
  // the ", " that follows the value name, giving "<key>, <name>". This works because neither key
  // holds a comma followed by a space.
  for (const std::string& line : machine.CallsNamed({"RegSetValueExA"})) {
    const std::size_t name = line.find(", ") + 2;
    writes.push_back(line.substr(15, line.find(", ", name) - 15));
  }
  EXPECT_EQ(writes, expectedWrites);
  // The system folder is asked afresh for each of the three path values.
  EXPECT_EQ(Lines({"GetSystemDirectoryA"}).size(), 3u);
}

// The rows show the rule. Only a name ending in fr_ or my_ (either case) changes: its last
// underscore becomes a lowercase m or d, and the rest keeps its case. No dot is needed ("xfr_").
// The ending must be last ("T1.fr_.bak"). Shorter or other endings stay as they are ("r_", "f_",
// "MYI", empty).
TEST(DatabaseFileName, RenamesOnlyTheLastCharacterOfFrAndMyEndings) {
  struct Row {
    const char* listed;
    const char* stored;
  };
  for (const Row& row : {
           Row{"T1.fr_", "T1.frm"},
           Row{"T1.FR_", "T1.FRm"},
           Row{"T1.My_", "T1.Myd"},
           Row{"T1.mY_", "T1.mYd"},
           Row{"T1.MYI", "T1.MYI"},
           Row{"T1.frm", "T1.frm"},
           Row{"fr_", "frm"},
           Row{"xfr_", "xfrm"},
           Row{"ab", "ab"},
           Row{"r_", "r_"},
           Row{"", ""},
           Row{"T1.fr_.bak", "T1.fr_.bak"},
           Row{"T1.f_", "T1.f_"},
       }) {
    SCOPED_TRACE(row.listed);
    EXPECT_EQ(DatabaseFileName(row.listed), row.stored);
  }
}

}  // namespace
}  // namespace zenlo::enginetest
