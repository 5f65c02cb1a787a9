// zenlo-machine and the regsvr32 stand-in, run as a person or script would run them.
#include "posix_test_support.h"

namespace posix_test {
namespace {

// Fixture whose Tool runs the zenlo-machine executable as a separate process against this test's
// machine folder, so each call goes through the command-line front end exactly as a script would.
class MachineToolTest : public MachineTest {
 protected:
  // Takes the arguments by value so the program path can be put in front; the child finds the
  // machine only through ZENLO_MACHINE in its environment.
  CommandResult Tool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZENLO_MACHINE_TOOL);
    return RunCommand(arguments, {"ZENLO_MACHINE=" + machine.string()});
  }
};

// Compared byte for byte with stdout, trailing newline included.
constexpr char kSuccess[] = "The operation completed successfully.\n";
// Goes to stderr, not stdout, and comes with exit status 1, as the query after the deletion below
// checks.
constexpr char kNotFound[] =
    "ERROR: The system was unable to find the specified registry key or value.\n";

// Writes three values through two spellings of one key, then checks that query, dump and export
// all show the first spelling with the bytes unchanged, and that deletes leave an empty hive.
TEST_F(MachineToolTest, RegAddQueryDumpAndDeleteKeepTheExactBytes) {
  EXPECT_EQ(Tool({"reg", "add", "HKLM\\SOFTWARE\\Zenlo Test", "/v", "Path", "/t", "REG_SZ", "/d",
                  "C:\\a \"b\""})
                .out,
            kSuccess);
  // The long root name and other letter case reach the key created above, and Sub is created
  // beneath it.
  EXPECT_EQ(Tool({"reg", "add", "HKEY_LOCAL_MACHINE\\software\\zenlo test\\Sub", "/v", "Count",
                  "/t", "REG_DWORD", "/d", "12", "/f"})
                .status,
            0);
  // /ve sets the key's unnamed default value; "00ff" is hex text for two bytes, which export later
  // shows as hex:00,ff.
  Tool({"reg", "add", "HKLM\\SOFTWARE\\Zenlo Test", "/ve", "/t", "REG_BINARY", "/d", "00ff"});

  // Key and value are named in other letter case, yet the output uses the stored spellings "Zenlo
  // Test" and "Path".
  const CommandResult query = Tool({"reg", "query", "hklm\\SOFTWARE\\ZENLO TEST", "/v", "path"});
  EXPECT_EQ(query.status, 0);
  EXPECT_EQ(query.out,
            "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Zenlo Test\n    Path    REG_SZ    C:\\a \"b\"\n\n");

  // One tab-separated line per value: key path, value name (empty for the default), type number,
  // data as hex bytes. Count 12 is 0x0c, stored least significant byte first as 0c000000. The
  // string row ends in 00, a stored terminator. The parent key's rows come before Sub's.
  EXPECT_EQ(Tool({"reg", "dump", "HKLM\\SOFTWARE"}).out,
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zenlo Test\t\t3\t00ff\n"
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zenlo Test\tPath\t1\t433a5c612022622200\n"
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zenlo Test\\Sub\tCount\t4\t0c000000\n");
  // Export quotes strings with backslashes and quotes escaped, writes @ for the default value, and
  // gives the dword as eight hex digits, 12 becoming 0000000c.
  EXPECT_EQ(Tool({"reg", "export", "HKLM\\SOFTWARE\\Zenlo Test"}).out,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zenlo Test]\n"
            "@=hex:00,ff\n"
            "\"Path\"=\"C:\\\\a \\\"b\\\"\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zenlo Test\\Sub]\n"
            "\"Count\"=dword:0000000c\n\n");

  // The value name matches regardless of case.
  EXPECT_EQ(Tool({"reg", "delete", "HKLM\\SOFTWARE\\Zenlo Test", "/v", "PATH", "/f"}).out,
            kSuccess);
  const CommandResult missing = Tool({"reg", "query", "HKLM\\SOFTWARE\\Zenlo Test", "/v", "Path"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, kNotFound);
  // Deleting a value under a key that does not exist also gives status 1.
  EXPECT_EQ(Tool({"reg", "delete", "HKLM\\SOFTWARE\\Nowhere", "/v", "x", "/f"}).status, 1);
  // Without /v the whole key goes, Sub included; the empty dump shows nothing is left.
  EXPECT_EQ(Tool({"reg", "delete", "HKLM\\SOFTWARE\\Zenlo Test", "/f"}).status, 0);
  EXPECT_EQ(Tool({"reg", "dump"}).out, "");
}

// Names may hold any character but a key's backslash; neither output may take one for a line
// break or a field separator.
TEST_F(MachineToolTest, NamesWithControlCharactersNeverAddLinesOrSections) {
  // Written raw into a .reg file, this key name would close its section and start a new value line
  // and section.
  const std::string hostileKey = "HKLM\\SOFTWARE\\K]\n\"Injected\"=\"1\"\n[X";
  ASSERT_EQ(Tool({"reg", "add", hostileKey, "/v", "a\tb%", "/d", "v"}).status, 0);
  // Dump escapes a newline as %0A and a tab as %09, and the percent sign itself as %25 so every
  // escape reads back one way; the data is the byte of "v" then the zero terminator.
  EXPECT_EQ(Tool({"reg", "dump", "HKLM\\SOFTWARE"}).out,
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\K]%0A\"Injected\"=\"1\"%0A[X\ta%09b%25\t1\t7600\n");

  // A value name with CR LF and brackets, under its own key.
  ASSERT_EQ(Tool({"reg", "add", "HKLM\\SOFTWARE\\V", "/v", "x\r\n[Y]", "/d", "v"}).status, 0);
  const fs::path file = temp.path() / "out.reg";
  // One export attempt and text its error message must contain: the offending key, or the value
  // together with its key.
  struct Row {
    std::vector<std::string> arguments;
    std::string named;  // in the error
  };
  // Export refuses rather than escaping. The first two rows write to a file; the third writes to
  // stdout and checks only that the value name appears.
  const Row rows[] = {
      {{"reg", "export", "HKLM\\SOFTWARE", file.string()},
       "key HKEY_LOCAL_MACHINE\\SOFTWARE\\K]%0A\"Injected\"=\"1\"%0A[X"},
      {{"reg", "export", "HKLM\\SOFTWARE\\V", file.string()},
       "value x%0D%0A[Y] of HKEY_LOCAL_MACHINE\\SOFTWARE\\V"},
      {{"reg", "export", "HKLM\\SOFTWARE\\V"}, "value x%0D%0A[Y]"},
  };
  // Each attempt must fail with status 1 and empty stdout and must leave no output file, not even
  // a partial one.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const CommandResult result = Tool(row.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(row.named), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(file));
  }

  // An absolute host path is the FILE, not a switch.
  ASSERT_EQ(Tool({"reg", "delete", hostileKey, "/f"}).status, 0);
  Tool({"reg", "add", "HKLM\\SOFTWARE\\Plain", "/v", "n", "/d", "v"});
  // The host path starts with '/', like a switch; it is still taken as the file, and only the
  // success message reaches stdout.
  EXPECT_EQ(Tool({"reg", "export", "HKLM\\SOFTWARE\\Plain", file.string()}).out, kSuccess);
  EXPECT_EQ(FileBytes(file),
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Plain]\n"
            "\"n\"=\"v\"\n\n");
}

// Each malformed invocation exits with status 2 and usage on stderr; --help exits 0.
TEST_F(MachineToolTest, BadInputGetsUsageAndStatusTwo) {
  // Rows: no arguments, an unknown command, an HKCU key, non-numeric REG_DWORD data, /v with no
  // name, query with no key, and a two-letter drive.
  const std::vector<std::string> rows[] = {
      {},
      {"frobnicate"},
      {"reg", "add", "HKCU\\Software", "/v", "x"},
      {"reg", "add", "HKLM\\x", "/v", "n", "/t", "REG_DWORD", "/d", "twelve"},
      {"reg", "add", "HKLM\\x", "/v"},
      {"reg", "query"},
      {"drive", "DD:", "/tmp"},
  };
  for (const std::vector<std::string>& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row));
    const CommandResult result = Tool(row);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Usage: zenlo-machine"), std::string::npos);
  }
  // Help goes to stdout with status 0, unlike the usage printed for errors.
  const CommandResult help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("reg dump"), std::string::npos);
}

TEST_F(MachineToolTest, DrivesAndHostPaths) {
  fs::create_directories(temp.path() / "other" / "Mixed Case");
  // The drive letter is accepted in lower case.
  EXPECT_EQ(Tool({"drive", "e:", (temp.path() / "other").string()}).status, 0);
  // One "letter:\tcanonical host folder" line per mapped drive in letter order; C: and D: come
  // from the fixture.
  EXPECT_EQ(Tool({"drive"}).out, "C:\t" + fs::canonical(DriveC()).string() + "\nD:\t" +
                                     fs::canonical(media).string() + "\nE:\t" +
                                     fs::canonical(temp.path() / "other").string() + "\n");
  // "MIXED CASE" finds the existing "Mixed Case" folder while the missing file keeps its own
  // spelling; the result lies under the machine's drives/e folder, not the canonical folder listed
  // above.
  EXPECT_EQ(Tool({"hostpath", "E:\\MIXED CASE\\new.txt"}).out,
            (machine / "drives" / "e" / "Mixed Case" / "new.txt").string() + "\n");
  // An unmapped letter gives status 1 and the "device is not ready" text.
  const CommandResult notReady = Tool({"hostpath", "Q:\\x"});
  EXPECT_EQ(notReady.status, 1);
  EXPECT_NE(notReady.err.find("The device is not ready."), std::string::npos);
}

TEST_F(MachineToolTest, InitInstallsTheStandInsAndLogonStartsTheRunCommands) {
  TempFolder fresh;
  const fs::path created = fresh.path() / "machine";
  // The folder does not exist yet; init creates it.
  EXPECT_EQ(RunCommand({ZENLO_MACHINE_TOOL, "init"}, {"ZENLO_MACHINE=" + created.string()}).status,
            0);
  const fs::path regsvr32 = created / "drives" / "c" / "WINDOWS" / "system32" / "regsvr32.exe";
  ASSERT_TRUE(fs::exists(regsvr32));
  EXPECT_EQ(FileBytes(regsvr32), FileBytes(ZENLO_REGSVR32_STANDIN));

  // The file the Run command registers; it must exist, as the next test shows that a missing one
  // records nothing.
  PutFile(media / "RICHTX32.OCX", "control");
  // This machine was opened before the stand-in may have been built: install it now.
  fs::copy_file(ZENLO_REGSVR32_STANDIN, DriveC() / "WINDOWS" / "system32" / "regsvr32.exe",
                fs::copy_options::overwrite_existing);
  // Command line with the program given without ".exe" and the OCX named in other case than on
  // disk.
  Tool({"reg", "add", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "SetupOnce",
        "/d", "C:\\WINDOWS\\system32\\regsvr32 /s D:\\richtx32.ocx"});
  const CommandResult logon = Tool({"logon"});
  EXPECT_EQ(logon.status, 0) << logon.err;
  EXPECT_NE(logon.out.find("Started SetupOnce"), std::string::npos);
  // Value named by the argument as written, type 1 as for the REG_SZ rows above, data as hex
  // bytes.
  const std::string expected =
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Stand-ins\\regsvr32\tD:\\richtx32.ocx\t1\t"
      "72656769737465726564\n";  // "registered", without terminator
  EXPECT_TRUE(WaitFor([&] {
    return Tool({"reg", "dump", "HKLM\\SOFTWARE\\Stand-ins"}).out == expected;
  }));
}

TEST_F(MachineToolTest, Regsvr32RecordsNothingForAMissingFile) {
  const std::vector<std::string> environment = {"ZENLO_MACHINE=" + machine.string(),
                                                "ZENLO_ARGUMENT_TEXT=/s D:\\missing.ocx"};
  EXPECT_EQ(RunCommand({ZENLO_REGSVR32_STANDIN}, environment).status, 3);
  EXPECT_EQ(Tool({"reg", "dump"}).out, "");
}

}  // namespace
}  // namespace posix_test
