// File rows: result codes, exact bytes, case-insensitive paths and the ordinary-file listing.
#include <algorithm>
#include <string>
#include <vector>

#include "contract_machine.h"

namespace contract {
namespace {

using namespace platform;
using namespace std::string_literals;
using Names = std::vector<std::string>;

// The s literal keeps the embedded zero byte, and CR and LF appear in mixed order, so any
// text-mode conversion or cut at the zero byte would change what is read back.
const std::string kBinary = "MZ\0\x01\x7f\x80\xff\r\n\n\r"s;

// Failed reads leave the output alone, so the placeholder comes back; it differs from every file's
// contents in these rows.
std::string Read(Files& files, const std::string& path) {
  std::string bytes = "<unreadable>";
  files.ReadFileBytes(path, &bytes);
  return bytes;
}

// A failed query leaves the output alone, so 0xDEAD means the entry was not found; the rows
// compare against 0xDEADu to prove something is absent.
DWORD AttributesOf(Files& files, const std::string& path) {
  DWORD attributes = 0xDEAD;
  files.GetFileAttributesA(path, &attributes);
  return attributes;
}

// The drives a machine lists: those the row mapped and those the machine has regardless.
Names ListedDrives(const Machine& machine, Names drives) {
  // Sorting matches the letter order GetLogicalDrives lists in, and unique drops a drive that both
  // the row and the machine name, so it is counted once.
  for (std::string& drive : machine.DrivesBeyondTheRows()) drives.push_back(std::move(drive));
  std::sort(drives.begin(), drives.end());
  drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
  return drives;
}

// C:\WINDOWS\system32 is never put by the row, so every implementation must have it on a fresh
// machine; a trailing separator, forward slashes and the bare drive root must all be accepted.
TEST_P(PlatformContract, PathsMatchWhateverTheLetterCaseAndSeparator) {
  machine->PutFile("C:\\Media\\Support\\myodbc3.dl_", kBinary);
  struct Row {
    std::string path;
    bool folder;
  };
  const Row rows[] = {
      {"C:\\WINDOWS\\system32", true},
      {"c:\\windows\\SYSTEM32", true},
      {"C:/Windows/System32", true},
      {"C:\\WINDOWS\\system32\\", true},
      {"C:\\", true},
      {"c:\\media\\support\\MYODBC3.DL_", false},
      {"C:/MEDIA/Support/myodbc3.dl_", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    DWORD attributes = 0;
    // ASSERT ends the test when an entry is missing, since the checks after it would be
    // meaningless.
    ASSERT_EQ(files.GetFileAttributesA(row.path, &attributes), kErrorSuccess);
    EXPECT_EQ((attributes & kFileAttributeDirectory) != 0, row.folder);
    if (!row.folder) {
      EXPECT_EQ(Read(files, row.path), kBinary);
    }
  }
  DWORD attributes = 0xDEAD;
  EXPECT_EQ(files.GetFileAttributesA("C:\\Media\\missing.txt", &attributes), kErrorFileNotFound);
  EXPECT_EQ(attributes, 0xDEADu);
}

// CreateDirectoryA makes one level only: the parent must exist, and a clash in any letter case,
// with a folder or a file, gives already-exists.
TEST_P(PlatformContract, CreateDirectoryNeedsAParentAndAFreeName) {
  machine->PutFile("C:\\Media\\file", "x");
  struct Row {
    std::string path;
    DWORD code;
  };
  const Row rows[] = {
      {"C:\\mysql", kErrorSuccess},
      {"C:\\MYSQL", kErrorAlreadyExists},
      {"C:\\mysql\\data", kErrorSuccess},
      {"C:\\mysql\\data\\zenlomas28", kErrorSuccess},
      {"C:\\Media\\FILE", kErrorAlreadyExists},  // a file of that name counts too
      {"C:\\nowhere\\data", kErrorPathNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(files.CreateDirectoryA(row.path), row.code);
  }
  EXPECT_NE(AttributesOf(files, "C:\\mysql\\data\\zenlomas28") & kFileAttributeDirectory, 0u);
  // The failed nested create left no parent folder behind.
  EXPECT_EQ(AttributesOf(files, "C:\\nowhere"), 0xDEADu);
  EXPECT_EQ(Read(files, "C:\\Media\\file"), "x");
}

// The destination is replaced whole, so the older, longer content leaves no tail, and the source
// is left unchanged.
TEST_P(PlatformContract, CopyReplacesTheDestinationWithTheExactBytes) {
  machine->PutFile("C:\\Media\\Source\\T1.fr_", kBinary);
  machine->PutFile("C:\\data\\T1.frm", "an older and much longer file that the copy replaces");
  EXPECT_EQ(files.CopyFileA("C:\\Media\\Source\\T1.fr_", "C:\\data\\NEW.frm"), kErrorSuccess);
  EXPECT_EQ(files.CopyFileA("c:\\media\\source\\t1.FR_", "C:\\DATA\\t1.FRM"), kErrorSuccess);
  EXPECT_EQ(Read(files, "C:\\data\\NEW.frm"), kBinary);
  EXPECT_EQ(Read(files, "C:\\data\\T1.frm"), kBinary);
  EXPECT_EQ(Read(files, "C:\\Media\\Source\\T1.fr_"), kBinary);
  // Replacing a file under another spelling leaves one file, not two.
  Names names;
  ASSERT_EQ(files.ListOrdinaryFiles("C:\\data\\*.*", &names), kErrorSuccess);
  // Two names remain, NEW.frm and T1.frm; a second file would mean the differently cased copy was
  // created beside the first.
  EXPECT_EQ(names.size(), 2u);
}

// Every failure leaves the destination's bytes untouched, and a failed copy to a new name creates
// nothing.
TEST_P(PlatformContract, CopyFailuresLeaveTheDestinationAsItWas) {
  machine->PutFile("C:\\Media\\new.dll", "new");
  machine->PutFile("C:\\sys\\locked.dll", "old");
  machine->MakeReadOnly("C:\\sys\\locked.dll");
  machine->PutHiddenFile("C:\\sys\\.hidden.dll", "old");
  struct Row {
    const char* what;
    std::string from, to;
    DWORD code;
  };
  const Row rows[] = {
      {"source missing", "C:\\Media\\missing.dll", "C:\\sys\\copy.dll", kErrorFileNotFound},
      {"destination folder missing", "C:\\Media\\new.dll", "C:\\nowhere\\copy.dll",
       kErrorPathNotFound},
      {"destination read-only", "C:\\Media\\new.dll", "C:\\sys\\locked.dll", kErrorAccessDenied},
      {"destination hidden", "C:\\Media\\new.dll", "C:\\sys\\.hidden.dll", kErrorAccessDenied},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(files.CopyFileA(row.from, row.to), row.code);
  }
  EXPECT_EQ(Read(files, "C:\\sys\\locked.dll"), "old");
  EXPECT_EQ(Read(files, "C:\\sys\\.hidden.dll"), "old");
  EXPECT_EQ(AttributesOf(files, "C:\\sys\\copy.dll"), 0xDEADu);
}

// The copy keeps the read-only flag, so a second copy onto it is denied; setting Normal under
// another spelling clears the flag, and then the delete works.
TEST_P(PlatformContract, CopyCarriesTheReadOnlyFlagAndNormalClearsIt) {
  machine->PutFile("C:\\Media\\ro.dll", "x");
  machine->MakeReadOnly("C:\\Media\\ro.dll");
  ASSERT_EQ(files.CopyFileA("C:\\Media\\ro.dll", "C:\\copy.dll"), kErrorSuccess);
  EXPECT_NE(AttributesOf(files, "C:\\copy.dll") & kFileAttributeReadOnly, 0u);
  EXPECT_EQ(files.CopyFileA("C:\\Media\\ro.dll", "C:\\copy.dll"), kErrorAccessDenied);

  EXPECT_EQ(files.SetFileAttributesA("C:\\COPY.dll", kFileAttributeNormal), kErrorSuccess);
  EXPECT_EQ(AttributesOf(files, "C:\\copy.dll") & kFileAttributeReadOnly, 0u);
  EXPECT_EQ(files.DeleteFileA("C:\\copy.dll"), kErrorSuccess);
  EXPECT_EQ(AttributesOf(files, "C:\\copy.dll"), 0xDEADu);
}

// A missing file and a missing folder give different codes, and that holds alike for delete,
// set-attributes and read; a failed read keeps the output.
TEST_P(PlatformContract, DeleteAndSetAttributesOfAMissingFileFail) {
  struct Row {
    std::string path;
    DWORD code;
  };
  const Row rows[] = {
      {"C:\\Setup.iss", kErrorFileNotFound},
      {"C:\\nowhere\\Setup.iss", kErrorPathNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(files.DeleteFileA(row.path), row.code);
    EXPECT_EQ(files.SetFileAttributesA(row.path, kFileAttributeNormal), row.code);
    std::string bytes = "kept";
    EXPECT_EQ(files.ReadFileBytes(row.path, &bytes), row.code);
    EXPECT_EQ(bytes, "kept");
  }
}

// Each write replaces the whole file; an empty line still gets its CR LF, so the first row ends in
// two of them, and no lines make an empty file.
TEST_P(PlatformContract, WriteTextFileEndsEveryLineWithCrLf) {
  machine->PutFile("C:\\WINDOWS\\my.ini", "an older and much longer file that is replaced whole");
  struct Row {
    Names lines;
    std::string bytes;
  };
  const Row rows[] = {
      {{"[mysqld]", "basedir=C:/mysql", ""}, "[mysqld]\r\nbasedir=C:/mysql\r\n\r\n"},
      {{"caf\xc3\xa9 \xe9"}, "caf\xc3\xa9 \xe9\r\n"},  // bytes pass through as they are
      {{}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    // The path is spelled differently from the put file, so the write must replace that file and
    // not create a second one.
    ASSERT_EQ(files.WriteTextFile("c:\\windows\\MY.INI", row.lines), kErrorSuccess);
    EXPECT_EQ(Read(files, "C:\\WINDOWS\\my.ini"), row.bytes);
  }
  EXPECT_EQ(files.WriteTextFile("C:\\nowhere\\my.ini", {"x"}), kErrorPathNotFound);
}

// A lookup that finds nothing still succeeds and yields an empty name; only an unmapped drive
// fails, and then the name is kept. Folders count as entries but hidden ones do not, wildcards
// match, and a drive root gives itself.
TEST_P(PlatformContract, LookupGivesTheEntrysOwnNameOrNothing) {
  machine->AddDrive('D');
  machine->PutFolder("C:\\mysql\\Scripts");
  machine->PutFile("C:\\mysql\\bin\\WinMySQLAdmin.exe", "x");
  machine->PutHiddenFile("C:\\mysql\\.secret", "x");
  struct Row {
    std::string path;
    std::string name;
  };
  const Row rows[] = {
      {"C:\\mysql\\Scripts", "Scripts"},
      {"c:\\MYSQL\\scripts", "Scripts"},
      {"C:\\mysql\\bin\\winmysqladmin.exe", "WinMySQLAdmin.exe"},
      {"C:\\mysql\\missing", ""},
      {"C:\\nowhere\\Scripts", ""},
      {"C:\\mysql\\.secret", ""},  // hidden entries are not ordinary
      {"C:\\mysql\\.secr*", ""},
      {"C:\\mysql\\Scr*", "Scripts"},
      {"C:\\MYSQL\\bin\\*.EXE", "WinMySQLAdmin.exe"},
      {"D:\\mysql\\Scripts", ""},
      {"C:\\", "C:\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    std::string name = "<unset>";
    EXPECT_EQ(files.LookupEntry(row.path, &name), kErrorSuccess);
    EXPECT_EQ(name, row.name);
  }
  std::string name = "<unset>";
  EXPECT_EQ(files.LookupEntry("Q:\\mysql\\Scripts", &name), kErrorNotReady);
  EXPECT_EQ(name, "<unset>");
}

// The listing is sorted without regard to case and replaces the output; the hidden file and the
// folder named sub.fr_ are left out. A star can match nothing, so *fr_ takes fr_ itself, a
// question mark takes exactly one character, and *. takes the names that have no dot.
TEST_P(PlatformContract, ListingMatchesWindowsWildcardsAndKeepsOrdinaryFiles) {
  const std::string folder = "C:\\Media\\Source\\";
  for (const char* name : {"T1.FR_", "t2.fr_", "fr_", "ab", "T1.MYI", "xfr_"}) {
    machine->PutFile(folder + name, name);
  }
  machine->PutHiddenFile(folder + ".hidden.fr_", "x");
  machine->PutFolder(folder + "sub.fr_");
  struct Row {
    std::string pattern;
    Names names;
  };
  const Row rows[] = {
      {"*.*", {"ab", "fr_", "T1.FR_", "T1.MYI", "t2.fr_", "xfr_"}},
      {"*", {"ab", "fr_", "T1.FR_", "T1.MYI", "t2.fr_", "xfr_"}},
      {"*.fr_", {"T1.FR_", "t2.fr_"}},
      {"*.FR_", {"T1.FR_", "t2.fr_"}},
      {"*fr_", {"fr_", "T1.FR_", "t2.fr_", "xfr_"}},
      {"fr_", {"fr_"}},
      {"AB", {"ab"}},
      {"t?.*", {"T1.FR_", "T1.MYI", "t2.fr_"}},
      {"T1.*", {"T1.FR_", "T1.MYI"}},
      {"ab.*", {"ab"}},  // a name without a dot has an empty extension
      {"*.", {"ab", "fr_", "xfr_"}},
      {"*.xyz", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern);
    Names names = {"stale"};
    // The output starts as {"stale"} so that a listing which appended instead of replacing would
    // fail.
    ASSERT_EQ(files.ListOrdinaryFiles(folder + row.pattern, &names), kErrorSuccess);
    EXPECT_EQ(names, row.names);
  }
  Names names;
  EXPECT_EQ(files.ListOrdinaryFiles("c:\\MEDIA\\source\\*.*", &names), kErrorSuccess);
  EXPECT_EQ(names.size(), 6u);
}

// No folder was put, so the listing fails and the output keeps its value.
TEST_P(PlatformContract, ListingAMissingFolderFailsAndKeepsTheOutput) {
  Names names = {"kept"};
  EXPECT_EQ(files.ListOrdinaryFiles("C:\\Media\\Source\\*.*", &names), kErrorPathNotFound);
  EXPECT_EQ(names, Names{"kept"});
}

// Q: was never mapped; apart from the lookup, the rows only ask for failure, not a particular
// code, and the drive list gains nothing.
TEST_P(PlatformContract, ADriveThatIsNotMappedCannotBeRead) {
  std::string name = "<unset>";
  EXPECT_EQ(files.LookupEntry("Q:\\", &name), kErrorNotReady);
  EXPECT_EQ(name, "<unset>");
  Names names = {"kept"};
  EXPECT_NE(files.ListOrdinaryFiles("Q:\\Source\\*.*", &names), kErrorSuccess);
  EXPECT_EQ(names, Names{"kept"});
  EXPECT_NE(files.CreateDirectoryA("Q:\\mysql"), kErrorSuccess);
  EXPECT_NE(files.WriteTextFile("Q:\\my.ini", {"x"}), kErrorSuccess);
  EXPECT_NE(files.CopyFileA("C:\\WINDOWS", "Q:\\x"), kErrorSuccess);
  EXPECT_EQ(files.GetLogicalDrives(), ListedDrives(*machine, {"C:\\"}));
}

// Read-only and hidden files refuse both replacement and deletion, and their contents stay;
// deleting a folder is denied as well.
TEST_P(PlatformContract, ReadOnlyAndHiddenFilesRefuseToBeReplacedOrDeleted) {
  machine->PutFile("C:\\WINDOWS\\my.ini", "old");
  machine->MakeReadOnly("C:\\WINDOWS\\my.ini");
  machine->PutHiddenFile("C:\\.Setup.iss", "old");
  EXPECT_EQ(files.WriteTextFile("C:\\WINDOWS\\my.ini", {"new"}), kErrorAccessDenied);
  EXPECT_EQ(files.WriteTextFile("C:\\.Setup.iss", {"new"}), kErrorAccessDenied);
  EXPECT_EQ(files.DeleteFileA("C:\\WINDOWS\\my.ini"), kErrorAccessDenied);
  EXPECT_EQ(Read(files, "C:\\WINDOWS\\my.ini"), "old");
  EXPECT_EQ(Read(files, "C:\\.Setup.iss"), "old");
  EXPECT_EQ(files.DeleteFileA("C:\\WINDOWS"), kErrorAccessDenied);  // a folder is no file
}

// D: is added after C:, and the list still comes back in letter order.
TEST_P(PlatformContract, DrivesAreListedInLetterOrder) {
  machine->AddDrive('D');
  EXPECT_EQ(files.GetLogicalDrives(), ListedDrives(*machine, {"C:\\", "D:\\"}));
}

}  // namespace
}  // namespace contract
