// The real Zenlo Server.exe on an X display, driven with the keyboard as a person would.
// With ZENLO_SCREENSHOT_DIR set, each page is also saved there as pageN.png.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display_helpers.h"
#include "scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace test = platform::test;
using namespace std::chrono_literals;

constexpr char kTitle[] = "Zenlo 2.8 Server Installation Wizard";
constexpr char kWizardPattern[] = "^Zenlo 2\\.8 Server Installation Wizard";
constexpr char kBoxPattern[] = "^Zenlo Server$";
// Bounds for things to appear on a loaded machine; reaching one is a failure, not a measure.
constexpr auto kPatience = 20s;

// Polls until `probe` gives a value, sleeping between tries; nothing after kPatience.
template <typename T>
std::optional<T> WaitFor(const std::function<std::optional<T>()>& probe) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto value = probe()) return value;
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

bool WaitForName(const std::string& id, const std::string& name) {
  return WaitFor<bool>([&]() -> std::optional<bool> {
           if (test::Output("xdotool getwindowname " + id + " 2>/dev/null") == name) return true;
           return std::nullopt;
         })
      .has_value();
}

// Focuses the window, then types the keys through the X test extension, as a keyboard does.
void PressKeys(const std::string& windowId, const std::string& keys) {
  test::Output("xdotool windowfocus --sync " + windowId + " 2>/dev/null");
  test::Output("xdotool key --delay 50 " + keys);
}

class Program {
 public:
  Program(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> argv{const_cast<char*>(ZENLO_SERVER_EXE)};
    argv.reserve(arguments.size() + 2);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, ZENLO_SERVER_EXE, nullptr, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = 0;
    }
  }
  ~Program() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return pid_ > 0; }

  // The exit status once the program has ended by itself.
  std::optional<int> WaitForExit() {
    if (!status_) {
      status_ = WaitFor<int>([&]() -> std::optional<int> {
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) != pid_) return std::nullopt;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      });
    }
    return status_;
  }

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;
};

class WizardOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  }

  std::unique_ptr<Program> Start(const std::vector<std::string>& arguments) {
    auto program = std::make_unique<Program>(
        arguments, std::vector<std::string>{"ZENLO_MACHINE=" + (folder_ / "machine").string(),
                                            "ZENLO_UI_JOURNAL=" + Journal().string()});
    EXPECT_TRUE(program->started());
    return program;
  }

  fs::path Journal() const { return folder_ / "journal.txt"; }

  std::vector<std::string> JournalLines() const {
    std::vector<std::string> lines;
    std::ifstream in(Journal());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  bool WaitForJournalLine(const std::string& line) {
    return WaitFor<bool>([&]() -> std::optional<bool> {
             for (const std::string& l : JournalLines()) {
               if (l == line) return true;
             }
             return std::nullopt;
           })
        .has_value();
  }

  static void Screenshot(const std::string& windowId, int page) {
    const char* dir = std::getenv("ZENLO_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    test::Output("import -window " + windowId + " '" + std::string(dir) + "/page" +
                 std::to_string(page) + ".png'");
  }

  // Replaces the machine's Notepad by a script that notes its arguments in the returned file, so
  // that a test sees exactly what Help started, or that it started nothing.
  fs::path NoteNotepad() const {
    fs::path noted = folder_ / "notepad-arguments";
    const fs::path notepad = folder_ / "machine" / "drives" / "c" / "WINDOWS" / "notepad.exe";
    fs::remove(notepad);
    std::ofstream(notepad) << "#!/bin/sh\nprintf '%s' \"$*\" > '" << noted.string() << "'\n";
    fs::permissions(notepad, fs::perms::owner_all);
    return noted;
  }

  zenlo::testing::ScratchFolder scratch_{"zenlo-wizard"};
  const fs::path folder_ = scratch_.path();
};

TEST_F(WizardOnScreen, KeyboardWalksThePagesAndEnterOnAFocusedCancelAsks) {
  auto program = Start({"/S:R7KP25HW41"});
  const auto window = test::FindWindowMatching(kWizardPattern);
  ASSERT_TRUE(window) << "no wizard window";
  const fs::path noted = NoteNotepad();
  Screenshot(*window, 0);

  struct Step {
    const char* keys;
    int page;
  };
  // Enter presses Next, the default button, unless Next is disabled (and then nothing else: the
  // focus that Next loses goes to no other button, so Space presses nothing either); Alt with the
  // underlined letter presses that control.
  const Step steps[] = {
      {"Return", 1},       {"space Return", 1},  // Next is disabled until the license is accepted
      {"alt+a Return", 2}, {"Return", 3},       {"alt+b", 2}, {"alt+n", 3},
  };
  int page = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    PressKeys(*window, step.keys);
    const std::string caption = std::string(kTitle) + " - Step " + std::to_string(step.page);
    ASSERT_TRUE(WaitForName(*window, caption))
        << "caption: " << test::Output("xdotool getwindowname " + *window);
    EXPECT_TRUE(WaitForJournalLine("caption\t" + caption));
    if (step.page != page) Screenshot(*window, page = step.page);
  }

  // No control has the focus now (Enter and Alt moved none); Tab goes Next, Back, Cancel. Enter
  // on the focused Cancel asks the cancel question rather than starting the installation, and
  // so does Space.
  const std::string question =
      "msgbox\tZenlo Server\t34\tAre you sure you want to cancel Zenlo Server installation?";
  PressKeys(*window, "Tab Tab Tab Return");
  ASSERT_TRUE(WaitForJournalLine(question));
  auto box = test::FindWindowMatching(kBoxPattern);
  ASSERT_TRUE(box) << "no cancel question";
  PressKeys(*box, "n");
  ASSERT_TRUE(WaitFor<bool>([&]() -> std::optional<bool> {
    if (!test::WindowShown(kBoxPattern)) {
      return true;
    }
    return std::nullopt;
  })) << "the cancel question stays open";
  PressKeys(*window, "space");
  ASSERT_TRUE(WaitFor<bool>([&]() -> std::optional<bool> {
    const std::vector<std::string> lines = JournalLines();
    if (std::count(lines.begin(), lines.end(), question) == 2) return true;
    return std::nullopt;
  })) << "Space on Cancel did not ask";
  box = test::FindWindowMatching(kBoxPattern);
  ASSERT_TRUE(box) << "no second cancel question";
  PressKeys(*box, "y");
  EXPECT_EQ(program->WaitForExit(), 1);
  EXPECT_FALSE(fs::exists(noted)) << "a key meant for no button pressed Help";
  for (const std::string& line : JournalLines()) {
    EXPECT_EQ(line.find("progress"), std::string::npos) << "the installation ran: " << line;
  }
}

// The machine's Notepad is replaced by a script that notes its arguments, so the test sees
// exactly the command line that Help started, whatever viewer the machine has.
TEST_F(WizardOnScreen, F1OpensTheReadmeOfTheProgramFolderInNotepad) {
  auto program = Start({"/s:r7kp25hw41"});
  const auto window = test::FindWindowMatching(kWizardPattern);
  ASSERT_TRUE(window) << "no wizard window";
  const fs::path noted = NoteNotepad();

  PressKeys(*window, "Return F1");
  ASSERT_TRUE(WaitForName(*window, std::string(kTitle) + " - Step 1"));
  std::string folder = fs::path(ZENLO_SERVER_EXE).parent_path().string();
  for (char& c : folder) c = c == '/' ? '\\' : c;
  EXPECT_TRUE(WaitFor<bool>([&]() -> std::optional<bool> {
    std::ifstream in(noted);
    std::string arguments;
    if (in && std::getline(in, arguments) && arguments == "Z:" + folder + "\\Readme.txt") {
      return true;
    }
    return std::nullopt;
  })) << "Notepad was not started with the Readme of "
      << folder;
  for (const std::string& line : JournalLines()) {
    EXPECT_NE(line.rfind("msgbox", 0), 0u) << line;
  }

  PressKeys(*window, "alt+c");
  const auto question = test::FindWindowMatching(kBoxPattern);
  ASSERT_TRUE(question) << "no cancel question";
  PressKeys(*question, "Return");  // Yes is the default button
  EXPECT_EQ(program->WaitForExit(), 1);
}

TEST_F(WizardOnScreen, WithoutTheSwitchOnlyTheGateMessageShows) {
  auto program = Start({});
  EXPECT_TRUE(WaitForJournalLine(
      "msgbox\tZenlo Server\t10\tPlease run setup.exe to install Zenlo 2.8 Server"));
  const auto box = test::FindWindowMatching(kBoxPattern);
  ASSERT_TRUE(box) << "no gate message";
  EXPECT_FALSE(test::WindowShown(kWizardPattern));
  PressKeys(*box, "Return");
  EXPECT_EQ(program->WaitForExit(), 3);
  EXPECT_EQ(JournalLines().size(), 1u);
}

}  // namespace
