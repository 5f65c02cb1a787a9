// The small parts both programs start and end with: quoted command lines, starts that raise,
// copies left writable, and the top level that turns a failure into the error report.
#include <gtest/gtest.h>

#include <stdexcept>

#include "NormalCopy.h"
#include "ProgramMain.h"
#include "StartProgram.h"
#include "fake_platform.h"

namespace zenlo {
namespace {

using platform::DWORD;
using platform::fake::FakePlatform;

// The program is always quoted, even one without spaces such as "regsvr32"; a space and the
// arguments follow only when there are arguments, and quotes inside them are left as written.
TEST(CommandLineTest, QuotesTheProgramAndKeepsTheArgumentsAsTheyAre) {
  struct Row {
    std::string program, arguments, line;
  };
  const Row rows[] = {
      {"D:\\tools\\mdac_typ.exe", "", "\"D:\\tools\\mdac_typ.exe\""},
      {"D:\\my medium\\Zenlo Server.exe", "/S:R7KP25HW41",
       "\"D:\\my medium\\Zenlo Server.exe\" /S:R7KP25HW41"},
      {"regsvr32", "/s \"C:\\WINDOWS\\system32\\RICHTX32.OCX\"",
       "\"regsvr32\" /s \"C:\\WINDOWS\\system32\\RICHTX32.OCX\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program + " | " + row.arguments);
    EXPECT_EQ(CommandLine(row.program, row.arguments), row.line);
  }
}

// A program file the fake holds starts and yields a non-zero process id; a missing one raises with
// the given step as the operation and the whole command line as the subject.
TEST(StartProgramTest, ReturnsTheProcessIdOrRaisesNamingTheStepAndTheCommandLine) {
  FakePlatform machine;
  machine.PutFile("D:\\tools\\PostInstall.exe", "program");
  EXPECT_NE(StartProgram(machine, "\"D:\\tools\\PostInstall.exe\"", 7, "Start it"), 0u);

  try {
    StartProgram(machine, "\"D:\\tools\\missing.exe\" /x", 7, "Start the missing program");
    FAIL() << "a missing program was started";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.operation(), "Start the missing program");
    EXPECT_EQ(error.subject(), "\"D:\\tools\\missing.exe\" /x");
    EXPECT_EQ(error.code(), platform::kErrorFileNotFound);
  }
}

// Both the source and the old target are read-only; the copy replaces the bytes and leaves the
// target with normal attributes, not the source's.
TEST(NormalCopyTest, ACopyOverAReadOnlyTargetIsMadeAndLeftWritable) {
  FakePlatform machine;
  machine.PutFile("D:\\Support\\myodbc3.dl_", "new", platform::kFileAttributeReadOnly);
  machine.PutFile("C:\\WINDOWS\\system32\\myodbc3.dll", "old", platform::kFileAttributeReadOnly);

  EXPECT_EQ(CopyWithNormalAttributes(machine, "D:\\Support\\myodbc3.dl_",
                                     "C:\\WINDOWS\\system32\\myodbc3.dll"),
            platform::kErrorSuccess);
  EXPECT_EQ(machine.FileBytes("C:\\WINDOWS\\system32\\myodbc3.dll"), "new");
  EXPECT_EQ(machine.Attributes("C:\\WINDOWS\\system32\\myodbc3.dll"),
            platform::kFileAttributeNormal);
}

// A missing source returns its code rather than raising, and the target keeps its old bytes.
TEST(NormalCopyTest, AFailedCopyReportsItsCodeAndLeavesTheTargetAlone) {
  FakePlatform machine;
  machine.PutFolder("D:\\Support");
  machine.PutFile("C:\\WINDOWS\\system32\\myodbc3.dll", "old");
  EXPECT_EQ(CopyWithNormalAttributes(machine, "D:\\Support\\missing.dl_",
                                     "C:\\WINDOWS\\system32\\myodbc3.dll"),
            platform::kErrorFileNotFound);
  EXPECT_EQ(machine.FileBytes("C:\\WINDOWS\\system32\\myodbc3.dll"), "old");
}

// A body that returns normally has its status handed back unchanged, and no box is shown.
TEST(RunGuardedTest, TheBodysStatusPassesThroughWithoutABox) {
  FakePlatform machine;
  EXPECT_EQ(RunGuarded(machine, "Setup", [](platform::Platform&) { return kExitDeclined; }),
            kExitDeclined);
  EXPECT_TRUE(machine.fakeUi().boxes.empty());
}

// The report is the program name with " cannot continue.", a blank line, the step, a Path line
// only when the subject is not empty, then the code with its description; any other exception
// shows just its message after "Error: ".
TEST(RunGuardedTest, AFailureBecomesTheErrorReportInTheProgramsBox) {
  struct Row {
    std::function<void()> failure;
    std::string report;
  };
  const Row rows[] = {
      {[] { throw platform::Error("Copy the database file", "D:\\Source\\a.frm", 2); },
       "Zenlo Server cannot continue.\r\n\r\nStep: Copy the database file\r\n"
       "Path: D:\\Source\\a.frm\r\nError 2: " +
           platform::DescribeError(2)},
      {[] { throw platform::Error("Read the command line", "", 5); },
       "Zenlo Server cannot continue.\r\n\r\nStep: Read the command line\r\nError 5: " +
           platform::DescribeError(5)},
      {[] { throw std::runtime_error("out of memory"); },
       "Zenlo Server cannot continue.\r\n\r\nError: out of memory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.report);
    // A fresh fake per row, so exactly one box is expected each time.
    FakePlatform machine;
    const int status = RunGuarded(machine, "Zenlo Server", [&](platform::Platform&) {
      row.failure();
      return kExitNormal;
    });
    // The body throws before its return, so the status comes from RunGuarded.
    EXPECT_EQ(status, kExitErrorReport);
    ASSERT_EQ(machine.fakeUi().boxes.size(), 1u);
    EXPECT_EQ(machine.fakeUi().boxes[0].title, "Zenlo Server");
    EXPECT_EQ(machine.fakeUi().boxes[0].text, row.report);
  }
}

}  // namespace
}  // namespace zenlo
