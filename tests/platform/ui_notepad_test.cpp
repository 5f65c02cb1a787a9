// The Notepad stand-in on a real display: the whole argument text names the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display_helpers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The Windows name of a host path: outside every drive it is seen on Z:.
std::string ZPath(const fs::path& host) {
  std::string text = "Z:" + host.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

class NotepadStandIn : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* missing = platform::test::DisplayMissing()) GTEST_SKIP() << missing;
    root_ = fs::path(testing::TempDir()) / "notepad standin";
    fs::remove_all(root_);
    fs::create_directories(root_ / "my docs");
    setenv("ZENLO_MACHINE", (root_ / "machine").c_str(), 1);
  }
  void TearDown() override {
    for (pid_t pid : started_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    unsetenv("ZENLO_MACHINE");
  }

  void Start(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(STANDIN_NOTEPAD)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, STANDIN_NOTEPAD, nullptr, nullptr, argv.data(), environ), 0);
    started_.push_back(pid);
  }

  fs::path root_;
  std::vector<pid_t> started_;
};

TEST_F(NotepadStandIn, TitlesTheWindowWithTheFileName) {
  std::ofstream(root_ / "my docs" / "Read Me.txt") << "Line one\r\nLine two\r\n";
  struct Row {
    std::vector<std::string> arguments;
    std::string title;
  };
  const std::string folder = ZPath(root_ / "my docs");
  const Row rows[] = {
      {{folder + "\\READ ME.TXT"}, "READ ME.TXT - Notepad"},     // names match in any case
      {{folder + "\\read", "me.txt"}, "read me.txt - Notepad"},  // one name across arguments
      {{folder + "\\Read Me"}, "Read Me.txt - Notepad"},         // .txt added as Notepad does
      {{folder + "\\missing file.txt"}, "missing file.txt - Notepad"},
      {{}, "Untitled - Notepad"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    Start(row.arguments);
    EXPECT_NE(platform::test::FindWindow(row.title), "");
  }
}

}  // namespace
