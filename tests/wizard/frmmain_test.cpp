// The wizard window on the fake platform: gate, load, pages, license, drive choice, Help, Cancel
// and Finish.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FrmMain.h"
#include "ProgramMain.h"
#include "fake_platform.h"

namespace zenlo {
namespace {

namespace ui = platform::ui;
using platform::fake::FakePlatform;

constexpr char kTitle[] = "Zenlo 2.8 Server Installation Wizard";
constexpr char kStartProcessNotepad[] = "StartProcess(Notepad D:\\Readme.txt, 1)";

// What a person does on the window.
enum class Act { Next, Back, Enter, Accept, Reject, Default, Custom, PickDriveD, F1 };

// One wizard on its own machine, loaded and shown as the program does it.
struct Wizard {
  // Each Wizard owns its own FakePlatform, so one row's recorded calls and message boxes never
  // reach another. The start switch lets the program's gate pass. Drive D joins C, which is why
  // the drive list holds "C:" and "D:". notepad.exe sits in the Windows folder so that Help has a
  // viewer to start.
  explicit Wizard(const char* programFolder = "D:\\") {
    fake.argumentText = kStartSwitch;
    fake.programFolder = programFolder;
    fake.AddDrive('D');
    fake.PutFile("C:\\WINDOWS\\notepad.exe", "viewer");
  }

  // Load must succeed before Show, the order the program uses; tests call this once, before any
  // Do.
  void LoadAndShow() {
    EXPECT_TRUE(form.Load());
    form.Show();
  }

  ui::Window& window() { return form.window(); }
  ui::Control& Ctl(const char* name) { return form.window()[name]; }

  // Acts run in order and synchronously through the fake UI, so the window's state after Do
  // reflects all of them; for example, {Next, Accept, Next} ends on page 2 with the license
  // accepted.
  void Do(std::initializer_list<Act> acts) {
    for (Act act : acts) {
      switch (act) {
        case Act::Next:
          Ctl("CmdNext").Click();
          break;
        case Act::Back:
          Ctl("CmdBack").Click();
          break;
        case Act::Enter:
          window().PressEnter();
          break;
        case Act::Accept:
          Ctl("OptLicenseAccept").Click();
          break;
        case Act::Reject:
          Ctl("OptLicenseReject").Click();
          break;
        case Act::Default:
          Ctl("OptInstallDefault").Click();
          break;
        case Act::Custom:
          Ctl("OptInstallCustom").Click();
          break;
        // Sets the list's choice directly, without touching the install options, so the list's
        // enabled state stays as the options left it.
        case Act::PickDriveD:
          Ctl("Drive1").SetDrive("D:");
          break;  // the person's pick
        // F1 goes to the window, not to a control, so it reaches the form's key handling whatever
        // holds the focus or is disabled.
        case Act::F1:
          window().KeyDown(ui::kKeyF1);
          break;
      }
    }
  }

  // Exactly the page's frame is shown, and the page index agrees.
  void ExpectPage(int page) {
    // Both the form's own index and the frames' visibility are checked, so a page change that
    // updates only one of them fails here.
    EXPECT_EQ(form.pageIndex(), page);
    // The wizard has four frames, FraWizard(0) to FraWizard(3), and exactly one of them is visible
    // at a time.
    for (int index = 0; index <= 3; ++index) {
      EXPECT_EQ(window()["FraWizard(" + std::to_string(index) + ")"].visible(), index == page)
          << "frame " << index;
    }
  }

  // Declaration order matters: registry is built from fake.registry() and form takes references to
  // fake, settings and registry, so those must already be constructed when form is.
  FakePlatform fake;
  ModZenlo settings;
  modRegistry registry{fake.registry()};
  FrmMain form{fake, settings, registry};
};

// Load derives the folders from the platform: "D:\Zenlo Medium" gains a trailing backslash as
// mediaFolder, and DBServer is appended to that for the database installer. installDrive stays
// empty until the last page.
TEST(FrmMainTest, LoadSetsTheSettingsAndShowsTheWelcomePage) {
  Wizard w("D:\\Zenlo Medium");
  // A mixed-case name, so the capitalized "Jane Doe" expected in TxtUserName shows that Load
  // reshapes the name.
  w.fake.userName = "jane DOE";
  w.LoadAndShow();

  EXPECT_EQ(w.settings.windowsFolder, "C:\\WINDOWS\\");
  EXPECT_EQ(w.settings.mediaFolder, "D:\\Zenlo Medium\\");
  EXPECT_EQ(w.settings.databaseInstallerFolder, "D:\\Zenlo Medium\\DBServer");
  EXPECT_EQ(w.settings.installDrive, "");
  // CallsNamed keeps only the listed calls, in the order they were made, so this checks the order
  // of Load's queries as well as their presence.
  EXPECT_EQ(
      w.fake.CallsNamed({"ArgumentText", "GetWindowsDirectoryA", "ProgramFolder",
                         "GetLogicalDrives", "GetUserNameA", "GetComputerNameA"}),
      (std::vector<std::string>{"ArgumentText()", "GetWindowsDirectoryA()", "ProgramFolder()",
                                "GetLogicalDrives()", "GetUserNameA()", "GetComputerNameA()"}));

  w.ExpectPage(0);
  EXPECT_EQ(w.window().caption(), kTitle);
  EXPECT_EQ(w.window().focus(), &w.Ctl("CmdNext"));
  EXPECT_TRUE(w.Ctl("OptInstallDefault").selected());
  EXPECT_FALSE(w.Ctl("OptInstallCustom").selected());
  EXPECT_FALSE(w.Ctl("OptLicenseAccept").selected());
  EXPECT_FALSE(w.Ctl("OptLicenseReject").selected());
  EXPECT_FALSE(w.Ctl("FraInstallProgress").visible());

  ui::Control& drive = w.Ctl("Drive1");
  // C: is the system drive and D: was added by the Wizard; the list starts on C:, disabled because
  // Default is the chosen option.
  EXPECT_EQ(drive.items(), (std::vector<std::string>{"C:", "D:"}));
  EXPECT_EQ(drive.drive(), "C:");
  EXPECT_FALSE(drive.enabled());
  EXPECT_EQ(drive.backColor(), 0x8000000Fu);

  EXPECT_EQ(w.Ctl("TxtUserName").text(), "Jane Doe");
  // The organization box is expected to hold the computer name the platform reports.
  EXPECT_EQ(w.Ctl("TxtOrganization").text(), "Server01");
  EXPECT_TRUE(w.fake.fakeUi().boxes.empty());
}

// Every state of the window after a sequence of actions: page, caption, Back, and Next.
TEST(FrmMainTest, StateTable) {
  // caption is the suffix appended to kTitle, empty on page 0; nextCaption tells Next from Finish.
  struct Row {
    const char* name;
    std::initializer_list<Act> acts;
    int page;
    const char* caption;  // after the title
    bool backEnabled;
    const char* nextCaption;
    bool nextEnabled;
  };
  using enum Act;
  // Every row starts from a freshly loaded wizard, so its acts are the whole history. Trace for
  // "Back from page 3 restores Next": Next to 1, Accept, Next to 2, Next to 3 shows Finish, and
  // Back goes to 2, where the caption becomes "&Next >" again.
  const Row rows[] = {
      {"loaded", {}, 0, "", false, "&Next >", true},
      {"first arrival on the license rejects", {Next}, 1, " - Step 1", true, "&Next >", false},
      {"Enter on page 0 is Next", {Enter}, 1, " - Step 1", true, "&Next >", false},
      {"Enter on a disabled Next does nothing",
       {Next, Enter},
       1,
       " - Step 1",
       true,
       "&Next >",
       false},
      {"Back on page 0 does nothing", {Back}, 0, "", false, "&Next >", true},
      {"accepting enables Next", {Next, Accept}, 1, " - Step 1", true, "&Next >", true},
      {"rejecting again disables it",
       {Next, Accept, Reject},
       1,
       " - Step 1",
       true,
       "&Next >",
       false},
      {"accepted: on to page 2", {Next, Accept, Next}, 2, " - Step 2", true, "&Next >", true},
      {"accepted: Enter on page 1", {Next, Accept, Enter}, 2, " - Step 2", true, "&Next >", true},
      {"page 3 shows Finish", {Next, Accept, Next, Next}, 3, " - Step 3", true, "&Finish", true},
      {"Back from page 3 restores Next",
       {Next, Accept, Next, Next, Back},
       2,
       " - Step 2",
       true,
       "&Next >",
       true},
      {"and Next brings Finish again",
       {Next, Accept, Next, Next, Back, Next},
       3,
       " - Step 3",
       true,
       "&Finish",
       true},
      {"consent survives Back", {Next, Accept, Next, Back}, 1, " - Step 1", true, "&Next >", true},
      {"Back to page 0 enables Next", {Next, Back}, 0, "", false, "&Next >", true},
      {"rejected again on the next arrival",
       {Next, Back, Next},
       1,
       " - Step 1",
       true,
       "&Next >",
       false},
      {"all the way back",
       {Next, Accept, Next, Next, Back, Back, Back},
       0,
       "",
       false,
       "&Next >",
       true},
  };
  // A new Wizard per row keeps one row's state and call log out of the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Wizard w;
    w.LoadAndShow();
    w.Do(row.acts);
    w.ExpectPage(row.page);
    EXPECT_EQ(w.window().caption(), std::string(kTitle) + row.caption);
    EXPECT_EQ(w.Ctl("CmdBack").enabled(), row.backEnabled);
    EXPECT_EQ(w.Ctl("CmdNext").text(), row.nextCaption);
    EXPECT_EQ(w.Ctl("CmdNext").enabled(), row.nextEnabled);
    // Arriving on page 1 selects Reject, so exactly one of the two options is selected there,
    // whatever clicks follow.
    if (row.page == 1) {
      // One license option is always chosen once the page has been reached.
      EXPECT_NE(w.Ctl("OptLicenseAccept").selected(), w.Ctl("OptLicenseReject").selected());
    }
    // None of these sequences closes the window or raises a box, Back on page 0 and Enter on a
    // disabled Next included.
    EXPECT_FALSE(w.window().closed());
    EXPECT_TRUE(w.fake.fakeUi().boxes.empty());
  }
}

TEST(FrmMainTest, InstallDriveIsReadFromTheDriveListOnEachArrivalOnTheLastPage) {
  Wizard w;
  w.LoadAndShow();
  // Choosing Custom on page 2 enables the drive list, gives it the white background and moves the
  // focus to it.
  w.Do({Act::Next, Act::Accept, Act::Next, Act::Custom});
  ui::Control& drive = w.Ctl("Drive1");
  EXPECT_TRUE(drive.enabled());
  EXPECT_EQ(drive.backColor(), 0x00FFFFFFu);
  EXPECT_EQ(w.window().focus(), &drive);
  EXPECT_EQ(drive.drive(), "C:");  // Custom leaves the drive as it was

  // Arriving on page 3 copies the list's current drive into settings.installDrive.
  w.Do({Act::PickDriveD, Act::Next});
  EXPECT_EQ(w.settings.installDrive, "D:");

  // Default disables the list again and sets its display back to C:, but settings keep D: until
  // the next arrival on page 3.
  w.Do({Act::Back, Act::Default});
  EXPECT_FALSE(drive.enabled());
  EXPECT_EQ(drive.backColor(), 0x8000000Fu);
  EXPECT_EQ(drive.drive(), "C:");
  EXPECT_EQ(w.settings.installDrive, "D:");  // taken only when the last page comes up

  // Trace: the second arrival on page 3 reads "C:" from the list, replacing the earlier "D:".
  w.Do({Act::Next});
  EXPECT_EQ(w.settings.installDrive, "C:");
}

TEST(FrmMainTest, HelpAndF1OpenTheReadmeOfTheMediaFolder) {
  struct Row {
    const char* name;
    const char* programFolder;
    std::initializer_list<Act> before;
    bool disableButtons;  // as while the installation runs
    bool pressButton;     // CmdHelp rather than F1
    const char* expected;
  };
  // Every row expects one viewer start for the medium folder's Readme.txt; the folder path goes
  // into the command line unquoted, blanks and all.
  const Row rows[] = {
      {"button on page 0", "D:\\", {}, false, true, kStartProcessNotepad},
      {"F1 on page 0", "D:\\", {}, false, false, kStartProcessNotepad},
      {"F1 on the license page", "D:\\", {Act::Next}, false, false, kStartProcessNotepad},
      {"F1 with every button disabled", "D:\\", {Act::Next}, true, false, kStartProcessNotepad},
      {"a medium folder with blanks, unquoted",
       "D:\\Zenlo Medium",
       {},
       false,
       true,
       "StartProcess(Notepad D:\\Zenlo Medium\\Readme.txt, 1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Wizard w(row.programFolder);
    w.LoadAndShow();
    w.Do(row.before);
    // Recorded so the test can show that Help leaves the wizard on the page it was on.
    const int page = w.form.pageIndex();
    // With all four buttons disabled, F1 must still work, so F1 cannot depend on a click on
    // CmdHelp.
    if (row.disableButtons) {
      for (const char* button : {"CmdBack", "CmdHelp", "CmdNext", "CmdCancel"}) {
        w.Ctl(button).SetEnabled(false);
      }
    }
    if (row.pressButton) {
      w.Ctl("CmdHelp").Click();
    } else {
      w.Do({Act::F1});
    }
    // Exactly one StartProcess call per row: a second start or a quoted path would both fail this
    // comparison.
    EXPECT_EQ(w.fake.CallsNamed({"StartProcess"}), std::vector<std::string>{row.expected});
    EXPECT_EQ(w.form.pageIndex(), page);
    EXPECT_TRUE(w.fake.fakeUi().boxes.empty());
  }
}

TEST(FrmMainTest, KeysOtherThanF1DoNothing) {
  Wizard w;
  w.LoadAndShow();
  // None of these key codes starts the viewer or moves the wizard off page 0.
  for (int key : {13, 27, 65, 111, 113}) w.window().KeyDown(key);
  EXPECT_TRUE(w.fake.CallsNamed({"StartProcess"}).empty());
  w.ExpectPage(0);
}

// Without notepad.exe the start fails. Do must not throw: the failure becomes one error box, and
// the wizard stays on page 2 and still works.
TEST(FrmMainTest, HelpThatCannotStartTheViewerReportsItAndTheWizardStays) {
  Wizard w;
  w.fake.DeleteFileA("C:\\WINDOWS\\notepad.exe");
  w.LoadAndShow();
  EXPECT_NO_THROW(w.Do({Act::Next, Act::Accept, Act::Next, Act::F1}));

  ASSERT_EQ(w.fake.fakeUi().boxes.size(), 1u);
  const auto& box = w.fake.fakeUi().boxes[0];
  EXPECT_EQ(box.title, "Zenlo Server");
  EXPECT_EQ(box.flags, 0x10u);
  // The report includes the command line that failed to start.
  EXPECT_NE(box.text.find("Notepad D:\\Readme.txt"), std::string::npos) << box.text;
  w.ExpectPage(2);
  EXPECT_FALSE(w.window().closed());

  w.Do({Act::Next});  // the wizard goes on as before
  w.ExpectPage(3);
}

// Reports "none" when no control holds the focus, as on page 1 right after Enter, so the
// comparisons never dereference null.
std::string FocusName(ui::Window& window) {
  return window.focus() ? window.focus()->name() : "none";
}

// The keys of the window's own dialogs on the wizard's layout: each option group one Tab stop,
// the arrows moving the choice as a click does.
TEST(FrmMainTest, TheLicenseChoiceIsOneTabStopMovedByTheArrows) {
  constexpr int kUp = 38, kDown = 40;
  Wizard w;
  w.LoadAndShow();
  // Enter from page 0 reaches page 1, where Next is disabled.
  w.Do({Act::Enter});  // page 1: Next is disabled and the focus with no control
  std::vector<std::string> stops;
  // Six Tab presses: the expected five stops, then a wrap back to CmdBack. The license group shows
  // only its selected option, OptLicenseReject, and the disabled CmdNext is skipped.
  for (int i = 0; i < 6; ++i) {
    w.window().MoveFocus(1);
    stops.push_back(FocusName(w.window()));
  }
  EXPECT_EQ(stops, (std::vector<std::string>{"CmdBack", "CmdCancel", "CmdHelp", "OptLicenseReject",
                                             "TxtLicense", "CmdBack"}));

  struct Step {
    int key;
    const char* selected;
    bool nextEnabled;
  };
  // The group must hold the focus for the arrows to act on it.
  w.Ctl("OptLicenseReject").SetFocus();
  // Up from Reject selects Accept, Down goes back to Reject, and a second Down wraps around the
  // two-option group to Accept. Each choice enables or disables Next as a click would.
  for (const Step& step :
       {Step{kUp, "OptLicenseAccept", true}, Step{kDown, "OptLicenseReject", false},
        Step{kDown, "OptLicenseAccept", true}}) {
    SCOPED_TRACE(step.selected);
    // PressArrow returns true when the window handled the key.
    EXPECT_TRUE(w.window().PressArrow(step.key));
    EXPECT_EQ(FocusName(w.window()), step.selected);
    EXPECT_TRUE(w.Ctl(step.selected).selected());
    EXPECT_EQ(w.Ctl("CmdNext").enabled(), step.nextEnabled);
  }
  // Next is enabled again after the last step, so Enter moves to page 2.
  w.Do({Act::Enter});
  w.ExpectPage(2);
}

// Two controls on page 2 share the access key C; repeated presses alternate the focus between
// them. Landing on CmdCancel only focuses it, and landing on an option does not select it.
TEST(FrmMainTest, AltCOnTheSetupInformationPageGoesToCustomThenCancel) {
  Wizard w;
  w.LoadAndShow();
  w.Do({Act::Next, Act::Accept, Act::Next});
  w.Ctl("TxtUserName").SetFocus();
  for (const char* expected : {"OptInstallCustom", "CmdCancel", "OptInstallCustom"}) {
    EXPECT_TRUE(w.window().PressAccessKey('C'));
    EXPECT_EQ(FocusName(w.window()), expected);
  }
  EXPECT_TRUE(w.fake.fakeUi().boxes.empty()) << "Cancel was pressed";
  EXPECT_TRUE(w.Ctl("OptInstallDefault").selected());
  EXPECT_FALSE(w.Ctl("Drive1").enabled());

  // The arrows choose: Default to Custom, whose choice hands the focus to the drive list.
  EXPECT_TRUE(w.window().PressAccessKey('D'));
  EXPECT_EQ(FocusName(w.window()), "OptInstallDefault");
  // 40 is the Down code used as kDown above; within the install group it moves the choice from
  // Default to Custom.
  EXPECT_TRUE(w.window().PressArrow(40));
  EXPECT_TRUE(w.Ctl("OptInstallCustom").selected());
  EXPECT_TRUE(w.Ctl("Drive1").enabled());
  EXPECT_EQ(FocusName(w.window()), "Drive1");
  // Shift+Tab leaves the drive list for the install group's stop, which is its selected option,
  // Custom.
  w.window().MoveFocus(-1);
  EXPECT_EQ(FocusName(w.window()), "OptInstallCustom") << "the group's stop is its choice";
  w.ExpectPage(2);
}

TEST(FrmMainTest, CancelAnsweredNoChangesNothing) {
  Wizard w;
  w.LoadAndShow();
  w.Do({Act::Next, Act::Accept});
  // The fake UI answers the next message box with No.
  w.fake.fakeUi().answers = {ui::kIdNo};
  w.Ctl("CmdCancel").Click();

  ASSERT_EQ(w.fake.fakeUi().boxes.size(), 1u);
  const auto& box = w.fake.fakeUi().boxes[0];
  EXPECT_EQ(box.text, "Are you sure you want to cancel Zenlo Server installation?");
  EXPECT_EQ(box.title, "Zenlo Server");
  EXPECT_EQ(box.flags, 0x34u);
  EXPECT_FALSE(w.window().closed());
  w.ExpectPage(1);
  // The license consent from before the question survives, so Next is still enabled on page 1.
  EXPECT_TRUE(w.Ctl("CmdNext").enabled());
}

// RunWizard with a script of what the person does once the window is up.
class RunWizardTest : public ::testing::Test {
 protected:
  // SetupOnce is placed under kRunKey so each test can check whether the run ends by deleting it.
  RunWizardTest() {
    fake.argumentText = kStartSwitch;
    fake.AddDrive('D');
    fake.PutValue(kRunKey, "SetupOnce", platform::kRegSz, "D:\\setup.exe");
    fake.PutFile("C:\\WINDOWS\\notepad.exe", "viewer");
  }

  // The wizard's window is the first window the fake UI showed.
  ui::Window& Window() { return *fake.fakeUi().shownWindows.front(); }

  // Clicks the named controls, one per pass of the event loop; the close box when they run out.
  int Run(std::vector<const char*> clicks) {
    // onRun fires once per pass of the event loop; next counts the clicks already made, and once
    // they run out the window is asked to close.
    std::size_t next = 0;
    fake.fakeUi().onRun = [&] {
      if (next < clicks.size()) {
        Window()[clicks[next++]].Click();
      } else {
        Window().RequestClose();
      }
    };
    // RunGuarded runs RunWizard on the fake and returns the exit status that the tests compare
    // with the kExit constants.
    return RunGuarded(fake, kProgramTitle, RunWizard);
  }

  // A medium and a machine on which the installation runs through: the server is present
  // already, so the only event passes are the one after each database file.
  void PutMedium() {
    fake.PutFolder("C:\\mysql\\Scripts");
    fake.PutFolder("C:\\mysql\\data");
    fake.PutFile("C:\\mysql\\bin\\winmysqladmin.exe", "tool");
    // A single table file, so the installation makes exactly one event pass; it is expected to end
    // as T1.frm under the data folder.
    fake.PutFile("D:\\Source\\T1.fr_", "table");
    // The tests that need a failing last step delete this file.
    fake.PutFile("D:\\tools\\PostInstall.exe", "post");
  }

  // Next to the license, accept it, Next to page 2, Next to page 3, and a last click on the same
  // button, which shows Finish there.
  static std::vector<const char*> ThroughFinish() {
    return {"CmdNext", "OptLicenseAccept", "CmdNext", "CmdNext", "CmdNext"};
  }

  bool SetupOnceExists() const { return fake.Value(kRunKey, "SetupOnce").has_value(); }

  FakePlatform fake;
};

TEST_F(RunWizardTest, GateRefusesAnythingButTheSwitch) {
  struct Row {
    const char* argument;
    bool accepted;
  };
  // Only the exact switch passes, in any letter case; any missing, extra, leading or trailing
  // character, blank or quote is refused.
  const Row rows[] = {
      {"/S:R7KP25HW41", true},      {"/s:r7kp25hw41", true},
      {"/s:R7kP25hW41", true},      {"", false},
      {"/S:R7KP25HW4", false},      {"/S:R7KP25HW411", false},
      {"/S:R7KP25HW41 ", false},    {"/S:R7KP25HW41 /X", false},
      {" /S:R7KP25HW41", false},    {"S:R7KP25HW41", false},
      {"\"/S:R7KP25HW41\"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("[") + row.argument + "]");
    // Each row gets its own bare machine instead of the fixture's, so one row's calls never count
    // in the next.
    FakePlatform machine;
    machine.argumentText = row.argument;
    bool windowShown = false;
    // onRun runs only once a window is shown; closing it at once makes an accepted run end with
    // kExitDeclined.
    machine.fakeUi().onRun = [&] {
      windowShown = true;
      machine.fakeUi().shownWindows.front()->RequestClose();
    };
    const int status = RunGuarded(machine, kProgramTitle, RunWizard);
    const auto& boxes = machine.fakeUi().boxes;
    if (row.accepted) {
      EXPECT_EQ(status, kExitDeclined);
      EXPECT_TRUE(windowShown);
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    EXPECT_EQ(status, kExitGate);
    EXPECT_FALSE(windowShown);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please run setup.exe to install Zenlo 2.8 Server");
    EXPECT_EQ(boxes[0].title, "Zenlo Server");
    EXPECT_EQ(boxes[0].flags, 0x10u);
    // A refused run stops before any of Load's queries.
    EXPECT_EQ(machine.CallsNamed({"GetWindowsDirectoryA", "ProgramFolder", "GetUserNameA",
                                  "GetComputerNameA", "GetLogicalDrives"}),
              std::vector<std::string>{});
  }
}

TEST_F(RunWizardTest, CancelAnsweredYesEndsTheProgramAndKeepsSetupOnce) {
  fake.fakeUi().answers = {ui::kIdYes};
  EXPECT_EQ(Run({"CmdNext", "CmdCancel"}), kExitDeclined);
  EXPECT_EQ(fake.fakeUi().boxes.size(), 1u);
  EXPECT_TRUE(SetupOnceExists());
  EXPECT_TRUE(fake.CallsNamed({"RegDeleteValueA"}).empty());
}

TEST_F(RunWizardTest, CloseBoxEndsTheProgramWithoutAQuestion) {
  EXPECT_EQ(Run({}), kExitDeclined);
  EXPECT_TRUE(fake.fakeUi().boxes.empty());
  EXPECT_TRUE(SetupOnceExists());
}

TEST_F(RunWizardTest, FinishInstallsThenDeletesSetupOnceAndEnds) {
  PutMedium();
  EXPECT_EQ(Run(ThroughFinish()), kExitNormal);
  EXPECT_FALSE(SetupOnceExists());
  EXPECT_TRUE(fake.Exists("C:\\mysql\\data\\zenlomas28\\T1.frm"));
  ASSERT_FALSE(fake.fakeUi().boxes.empty());
  EXPECT_EQ(fake.fakeUi().boxes.back().text, "Installation Completed");
  // Until the very end a reboot resumes the installation: SetupOnce goes after everything else
  // the wizard does to the machine, after the completion box too.
  const auto changes =
      fake.CallsNamed({"RegSetValueExA", "RegDeleteValueA", "CopyFileA", "WriteTextFile",
                       "DeleteFileA", "CreateDirectoryA", "SetFileAttributesA", "StartProcess",
                       "FlushWrittenFiles", "MessageBoxA"});
  // At least two entries are needed for the last two lookups below.
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes.back(), std::string("RegDeleteValueA(") + kRunKey + ", SetupOnce)");
  EXPECT_EQ(changes[changes.size() - 2], "MessageBoxA(Zenlo Server, 0x0, Installation Completed)");
}

TEST_F(RunWizardTest, WhileInstallingTheCloseBoxIsIgnoredAndF1StillWorks) {
  PutMedium();
  int passes = 0;
  // Runs on each event pass during the installation: the close request must be ignored, F1 must
  // still start the viewer, and the click on the disabled Cancel must ask nothing.
  fake.fakeUi().onProcessEvents = [&] {
    ++passes;
    Window().RequestClose();
    EXPECT_FALSE(Window().closed());
    Window().KeyDown(ui::kKeyF1);
    Window()["CmdCancel"].Click();  // disabled by the installation: no question
  };
  EXPECT_EQ(Run(ThroughFinish()), kExitNormal);
  EXPECT_GT(passes, 0);
  // Each pass adds exactly one viewer start, so a total of three means one pass, which falls
  // between the tool's start and the post-installation's.
  EXPECT_EQ(fake.CallsNamed({"StartProcess"}).size(), 3u);  // tool, viewer, post-installation
  EXPECT_EQ(fake.CallsNamed({"StartProcess"})[1], kStartProcessNotepad);
  EXPECT_EQ(fake.fakeUi().boxes.size(), 1u);  // the completion message only
  EXPECT_FALSE(SetupOnceExists());
}

// A handler that fails during the installation's wait stops the installation where it is, as
// any failure of the installation does; the close-box guard stays in force until then.
TEST_F(RunWizardTest, AHandlerFailingWhileInstallingStopsTheInstallationWithTheErrorReport) {
  PutMedium();
  // Starting the viewer throws, so the F1 handler fails inside the installation's event pass.
  fake.onStart = [](const FakePlatform::Started& started) {
    if (started.commandLine.starts_with("Notepad")) throw std::runtime_error("viewer crashed");
  };
  fake.fakeUi().onProcessEvents = [&] {
    Window().KeyDown(ui::kKeyF1);
    // Reached only if the exception did not leave KeyDown.
    ADD_FAILURE() << "the installation went on after the failure";
  };
  EXPECT_EQ(Run(ThroughFinish()), kExitErrorReport);
  EXPECT_TRUE(SetupOnceExists());
  // The installation stopped at its first event pass.
  EXPECT_EQ(fake.fakeUi().processEventsCount, 1);
  EXPECT_EQ(fake.CallsNamed({"StartProcess"}).size(), 2u);  // tool, viewer; no post-installation
  ASSERT_EQ(fake.fakeUi().boxes.size(), 1u);  // no completion message, only the report
  EXPECT_NE(fake.fakeUi().boxes[0].text.find("viewer crashed"), std::string::npos)
      << fake.fakeUi().boxes[0].text;
}

TEST_F(RunWizardTest, AFailedInstallationEndsWithTheErrorReportOverItsWindow) {
  PutMedium();
  fake.DeleteFileA("D:\\tools\\PostInstall.exe");
  const ui::Window* installing = nullptr;
  // Records the window that was up during the installation, to compare with the report's owner.
  fake.fakeUi().onProcessEvents = [&] { installing = &Window(); };
  EXPECT_EQ(Run(ThroughFinish()), kExitErrorReport);
  EXPECT_TRUE(SetupOnceExists());
  EXPECT_TRUE(fake.CallsNamed({"RegDeleteValueA"}).empty());
  ASSERT_FALSE(fake.fakeUi().boxes.empty());
  const auto& report = fake.fakeUi().boxes.back();
  EXPECT_EQ(report.flags, 0x10u);
  EXPECT_NE(report.text.find("PostInstall.exe"), std::string::npos) << report.text;
  ASSERT_NE(installing, nullptr);
  EXPECT_EQ(report.owner, installing) << "the window was gone before the report came";
}

}  // namespace
}  // namespace zenlo
