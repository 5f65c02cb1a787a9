// Windows command-line rules: argument splitting, program readings and the program search.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace platform {
namespace {

// Blank-only text yields no arguments while a bare pair of quotes yields one empty argument; an
// unclosed quote runs to the end of the text. Backslashes are special only when a quote follows:
// an even run is halved and the quote delimits, while an odd run is halved rounded down and the
// quote becomes literal.
TEST(SplitArguments, FollowsTheRuntimeRules) {
  struct Row {
    std::string text;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"", {}},
      {"   \t ", {}},
      {"/S:R7KP25HW41", {"/S:R7KP25HW41"}},
      {"-s -f1C:\\Setup.iss", {"-s", "-f1C:\\Setup.iss"}},
      {"a  \t b", {"a", "b"}},
      {"\"C:\\a b\\c.txt\" x", {"C:\\a b\\c.txt", "x"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"ab\"c d\"e f", {"abc de", "f"}},
      {"a\\\"b", {"a\"b"}},                     // \"  -> literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},             // \\" -> one backslash, quote delimits
      {"a\\\\\\\"b", {"a\\\"b"}},               // \\\" -> backslash and literal quote
      {"C:\\dir\\\\ x", {"C:\\dir\\\\", "x"}},  // backslashes not before a quote stay
      {"\"C:\\dir\\\\\" x", {"C:\\dir\\", "x"}},
      {"\"unterminated arg", {"unterminated arg"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(SplitArguments(row.text), row.expected);
  }
}

// Only the blanks between the name and the arguments are dropped; blanks at the end stay in the
// text, as the second row's trailing space shows. An unclosed quoted name takes the whole line, so
// nothing is left for the argument text.
TEST(ArgumentTextOf, DropsTheProgramsOwnNameAndTheBlanksAfterIt) {
  struct Row {
    std::string line, text;
  };
  const Row rows[] = {
      {"\"D:\\Zenlo Server.exe\"  /S:R7KP25HW41", "/S:R7KP25HW41"},
      {"D:\\setup.exe\t-s -f1C:\\Setup.iss ", "-s -f1C:\\Setup.iss "},
      {"\"C:\\a b\"x y", "x y"},  // as WinMain's line: the name ends at the closing quote
      {"setup.exe", ""},
      {"\"unclosed name", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ArgumentTextOf(row.line), row.text);
  }
}

// An unquoted line gives one reading per blank-separated prefix, shortest first, with the whole
// line and empty argument text last. A quoted name gives exactly one reading. For "  a  b " the
// leading blanks are trimmed, the program "a  b" keeps its inner run of blanks, and the trailing
// blank stays in "b ".
TEST(ProgramCandidates, GivesEachReadingInOrder) {
  struct Row {
    std::string line;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const Row rows[] = {
      {"", {}},
      {"  ", {}},
      {"Notepad", {{"Notepad", ""}}},
      {"Notepad D:\\Readme.txt", {{"Notepad", "D:\\Readme.txt"}, {"Notepad D:\\Readme.txt", ""}}},
      {"\"D:\\media files\\setup.exe\"  /S x", {{"D:\\media files\\setup.exe", "/S x"}}},
      {"\"D:\\a b.exe\"/S", {{"D:\\a b.exe", "/S"}}},
      {"\"D:\\no end", {{"D:\\no end", ""}}},
      {"  a  b ", {{"a", "b "}, {"a  b", ""}}},
      {"D:\\media files\\Zenlo Server.exe /S:X",
       {{"D:\\media", "files\\Zenlo Server.exe /S:X"},
        {"D:\\media files\\Zenlo", "Server.exe /S:X"},
        {"D:\\media files\\Zenlo Server.exe", "/S:X"},
        {"D:\\media files\\Zenlo Server.exe /S:X", ""}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::vector<std::pair<std::string, std::string>> got;
    for (const ProgramCandidate& c : ProgramCandidates(row.line)) {
      got.emplace_back(c.program, c.argumentText);
    }
    EXPECT_EQ(got, row.expected);
  }
}

// Resolves lines against an in-memory set of lowercased paths. It records every path the resolver
// probes, so tests can check the order of the search as well as its result.
class ResolveCommandLineTest : public ::testing::Test {
 protected:
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  // Clearing first leaves `tried` holding only this call's probes.
  std::optional<ProgramCandidate> Resolve(const std::string& line) {
    tried.clear();
    return ResolveCommandLine(line, search, [&](const std::string& path) {
      tried.push_back(path);
      // The stored paths are lowercased when they are inserted and each probe is lowercased here.
      // That lets "C:\\WINDOWS\\Notepad.exe", built from the line's spelling, match the stored
      // notepad.exe.
      return files.count(Lower(path)) > 0;  // paths are case-insensitive
    });
  }

  // The three folders are searched in this order: the program's own folder, then the system
  // folder, then the Windows folder.
  ProgramSearch search{"D:\\", "C:\\WINDOWS\\system32", "C:\\WINDOWS"};
  std::set<std::string> files;
  std::vector<std::string> tried;
};

// The resolved program keeps the line's own spelling with ".exe" appended, prefixed by the folder
// where the file was found. In the first row this gives "C:\\WINDOWS\\Notepad.exe".
TEST_F(ResolveCommandLineTest, SearchesOwnFolderThenSystemThenWindows) {
  struct Row {
    std::set<std::string> files;
    std::string line;
    std::string program;  // empty: nothing resolves
    std::string argumentText;
  };
  const Row rows[] = {
      {{"C:\\WINDOWS\\notepad.exe"},
       "Notepad D:\\Readme.txt",
       "C:\\WINDOWS\\Notepad.exe",
       "D:\\Readme.txt"},
      {{"C:\\WINDOWS\\notepad.exe", "C:\\WINDOWS\\system32\\notepad.exe"},
       "notepad x",
       "C:\\WINDOWS\\system32\\notepad.exe",
       "x"},
      {{"D:\\notepad.exe", "C:\\WINDOWS\\system32\\notepad.exe"}, "notepad", "D:\\notepad.exe", ""},
      {{"D:\\Zenlo Server.exe"},
       "Zenlo Server.exe /S:R7KP25HW41",
       "D:\\Zenlo Server.exe",
       "/S:R7KP25HW41"},
      {{"D:\\media files\\Zenlo Server.exe"},
       "D:\\media files\\Zenlo Server.exe /S:X",
       "D:\\media files\\Zenlo Server.exe",
       "/S:X"},
      // The shorter prefix wins when it names a program: why the system quotes its paths.
      {{"D:\\media.exe", "D:\\media files\\Zenlo Server.exe"},
       "D:\\media files\\Zenlo Server.exe /S:X",
       "D:\\media.exe",
       "files\\Zenlo Server.exe /S:X"},
      {{"D:\\DBServer\\setup.exe"},
       "D:\\DBServer\\setup.exe -s -f1C:\\Setup.iss",
       "D:\\DBServer\\setup.exe",
       "-s -f1C:\\Setup.iss"},
      {{"C:\\WINDOWS\\system32\\regsvr32.exe"},
       "C:\\WINDOWS\\system32\\regsvr32 /s C:\\WINDOWS\\system32\\RICHTX32.OCX",
       "C:\\WINDOWS\\system32\\regsvr32.exe",
       "/s C:\\WINDOWS\\system32\\RICHTX32.OCX"},
      {{"D:\\tool.com"}, "tool.com", "D:\\tool.com", ""},
      {{"D:\\tool"}, "tool", "", ""},  // ".exe" is added; the bare file is not tried
      {{"E:\\x.exe"}, "x", "", ""},    // the current folder and PATH are never searched
      {{}, "\"D:\\missing.exe\"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    files.clear();
    for (const std::string& file : row.files) files.insert(Lower(file));
    const std::optional<ProgramCandidate> resolved = Resolve(row.line);
    // An empty expected program means the line must not resolve at all. The continue skips the
    // field checks, which would have nothing to compare.
    if (row.program.empty()) {
      EXPECT_FALSE(resolved.has_value());
      continue;
    }
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->program, row.program);
    EXPECT_EQ(resolved->argumentText, row.argumentText);
  }
}

// A name containing a folder is probed only at that location, once per reading and shortest prefix
// first, with ".exe" appended. That is why "setup -x.exe" appears as the second probe. A bare name
// is probed in each of the three search folders in turn.
TEST_F(ResolveCommandLineTest, TriesNamesWithAFolderOnlyWhereTheyPoint) {
  Resolve("C:\\tools\\setup -x");
  EXPECT_EQ(tried, (std::vector<std::string>{"C:\\tools\\setup.exe", "C:\\tools\\setup -x.exe"}));
  Resolve("setup");
  EXPECT_EQ(tried, (std::vector<std::string>{"D:\\setup.exe", "C:\\WINDOWS\\system32\\setup.exe",
                                             "C:\\WINDOWS\\setup.exe"}));
}

}  // namespace
}  // namespace platform
