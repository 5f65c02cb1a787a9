// The control model's rules without a screen: option groups, clicks, Enter and the focus,
// drives, the journal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "control_defs.h"
#include "environment.h"
#include "null_backend.h"
#include "platform/error.h"
#include "platform/ui.h"
#include "platform/ui_journal.h"
#include "platform/ui_resources.h"

namespace platform::ui {
namespace {

using zenlo::testing::Def;

using zenlo::testing::NullBackend;

// Builds a window definition that sets only the caption and leaves every other field at its
// default.
WindowDef Titled(std::string caption) {
  WindowDef def;
  def.caption = std::move(caption);
  return def;
}

// Counts the clicks each control raises.
struct ClickCounter {
  // Overwrites the onClick of every control that exists at this point, so a handler set before
  // this runs is lost and controls added later are not counted; the lambda captures this, so the
  // counter must outlive every click it counts.
  explicit ClickCounter(Window& window) {
    for (const auto& control : window.controls()) {
      control->onClick = [this, name = control->name()] { ++clicks[name]; };
    }
  }
  // operator[] inserts a zero entry for each name it is asked about, so a test that compares the
  // whole map must do so before looking up single names.
  std::map<std::string, int> clicks;
};

// Groups are formed by container: OptA1 and OptA2 share FraA, while OptB1 sits alone in FraB and
// must stay selected when FraA's choice changes.
TEST(UiModel, SelectingAnOptionDeselectsOnlyItsOwnGroup) {
  NullBackend backend;
  Window window(
      backend, {},
      {Def("FraA", Kind::Frame), Def("FraB", Kind::Frame), Def("OptA1", Kind::OptionButton, "FraA"),
       Def("OptA2", Kind::OptionButton, "FraA"), Def("OptB1", Kind::OptionButton, "FraB")});
  ClickCounter counter(window);
  window["OptA1"].Select();
  window["OptB1"].Select();

  window["OptA2"].Select();
  EXPECT_FALSE(window["OptA1"].selected());
  EXPECT_TRUE(window["OptA2"].selected());
  EXPECT_TRUE(window["OptB1"].selected()) << "a button of another container is no partner";

  window["OptA2"].Select();  // selecting the selected one raises click again
  // OptA1 was clicked once, when it was selected; being deselected by OptA2 raises no click.
  EXPECT_EQ(counter.clicks["OptA1"], 1);
  EXPECT_EQ(counter.clicks["OptA2"], 2);
  EXPECT_EQ(counter.clicks["OptB1"], 1);
}

TEST(UiModel, ClickHandlerSeesPartnerAlreadyDeselected) {
  NullBackend backend;
  Window window(backend, {}, {Def("Opt1", Kind::OptionButton), Def("Opt2", Kind::OptionButton)});
  window["Opt1"].Select();
  // Starts as true so that a handler that never runs also fails the expectation.
  bool partnerSelectedDuringClick = true;
  window["Opt2"].onClick = [&] { partnerSelectedDuringClick = window["Opt1"].selected(); };
  // Click() on an option button selects it, as the next test checks, so the partner's deselection
  // must already be done before onClick fires.
  window["Opt2"].Click();
  EXPECT_FALSE(partnerSelectedDuringClick);
}

// A refused click raises no handler and, for an option button, selects nothing; a hidden container
// refuses it just as the control's own hidden state does.
TEST(UiModel, UserClickReachesOnlyEnabledShownControls) {
  struct Row {
    const char* what;
    bool enabled, visible, frameVisible;
    int expectedClicks;
  };
  const Row rows[] = {
      {"enabled and shown", true, true, true, 1},
      {"disabled", false, true, true, 0},
      {"hidden", true, false, true, 0},
      {"inside a hidden frame", true, true, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (Kind kind : {Kind::PushButton, Kind::OptionButton}) {
      // A fresh backend and window for each case keeps the enabled and visible states of one row
      // from carrying into the next.
      NullBackend backend;
      Window window(backend, {}, {Def("Fra", Kind::Frame), Def("Cmd", kind, "Fra")});
      ClickCounter counter(window);
      window["Cmd"].SetEnabled(row.enabled);
      window["Cmd"].SetVisible(row.visible);
      window["Fra"].SetVisible(row.frameVisible);
      window["Cmd"].Click();
      EXPECT_EQ(counter.clicks["Cmd"], row.expectedClicks);
      EXPECT_EQ(window["Cmd"].selected(), kind == Kind::OptionButton && row.expectedClicks == 1);
    }
  }
}

// Enter as the platform's dialogs take it, and a focus that never moves on by itself: when the
// focused control can no longer have it, no control has it, so Enter cannot reach a push button
// that the person did not choose.
TEST(UiModel, EnterPressesTheFocusedPushButtonElseTheEnabledDefault) {
  struct Row {
    const char* what;
    const char* focus;  // "": none
    std::vector<const char*> disable, hide;
    const char* focusAfter;  // "": none
    const char* pressed;     // "": nothing
  };
  const Row rows[] = {
      {"the default button has the focus", "CmdNext", {}, {}, "CmdNext", "CmdNext"},
      {"another push button has the focus", "CmdCancel", {}, {}, "CmdCancel", "CmdCancel"},
      {"a text box has the focus", "Txt", {}, {}, "Txt", "CmdNext"},
      {"an option button has the focus", "Opt", {}, {}, "Opt", "CmdNext"},
      {"no control has the focus", "", {}, {}, "", "CmdNext"},
      {"a disabled default ignores Enter", "Txt", {"CmdNext"}, {}, "Txt", ""},
      {"the focused button disabled: no other button gets the focus",
       "CmdCancel",
       {"CmdCancel"},
       {},
       "",
       "CmdNext"},
      {"the focused default disabled", "CmdNext", {"CmdNext"}, {}, "", ""},
      {"the focused button hidden", "CmdCancel", {}, {"CmdCancel"}, "", "CmdNext"},
      {"the frame of the focused option hidden", "Opt", {}, {"Fra"}, "", "CmdNext"},
      {"a change elsewhere keeps the focus",
       "CmdCancel",
       {"Txt"},
       {"Fra"},
       "CmdCancel",
       "CmdCancel"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NullBackend backend;
    // CmdNext is the only default button, so it is the one Enter presses when no push button has
    // the focus.
    ControlDef next = Def("CmdNext", Kind::PushButton);
    next.isDefault = true;
    next.tabIndex = 0;
    Window window(backend, {},
                  {Def("Fra", Kind::Frame), next, Def("CmdCancel", Kind::PushButton),
                   Def("Txt", Kind::TextBox, "Fra"), Def("Opt", Kind::OptionButton, "Fra")});
    // Show picks a first focus on its own (see ShowFocuses...), so the focus is set only
    // afterwards, which overrides that choice, including with nullptr.
    window.Show();
    window.SetFocus(*row.focus ? &window[row.focus] : nullptr);
    // Disabling and hiding come after the focus is set, to check that the focus is dropped rather
    // than passed on; for example, focus on CmdCancel with CmdCancel disabled leaves no focus, and
    // Enter then presses the enabled default CmdNext.
    for (const char* name : row.disable) window[name].SetEnabled(false);
    for (const char* name : row.hide) window[name].SetVisible(false);
    // Built after all setup, so only the clicks raised by Enter are counted.
    ClickCounter counter(window);

    window.PressEnter();
    EXPECT_EQ(window.focus(), *row.focusAfter ? &window[row.focusAfter] : nullptr);
    std::map<std::string, int> expected;
    if (*row.pressed) expected[row.pressed] = 1;
    EXPECT_EQ(counter.clicks, expected);
  }
}

// Each refused SetFocus must leave the focus where it was: on Cmd, not cleared.
TEST(UiModel, FocusGoesOnlyToControlsThatCanTakeIt) {
  NullBackend backend;
  Window window(backend, {},
                {Def("Fra", Kind::Frame), Def("Lbl", Kind::Label), Def("Cmd", Kind::PushButton),
                 Def("Txt", Kind::TextBox, "Fra"), Def("Drive1", Kind::DriveList)});
  window["Cmd"].SetFocus();
  window["Drive1"].SetEnabled(false);
  window["Fra"].SetVisible(false);
  // A frame and a label never take the focus, Drive1 is disabled, and Txt sits inside the hidden
  // Fra.
  for (const char* refused : {"Fra", "Lbl", "Drive1", "Txt"}) {
    SCOPED_TRACE(refused);
    window[refused].SetFocus();
    EXPECT_EQ(window.focus(), &window["Cmd"]);
  }
  // Re-enabling is enough for the drive list to accept the focus again.
  window["Drive1"].SetEnabled(true);
  window["Drive1"].SetFocus();
  EXPECT_EQ(window.focus(), &window["Drive1"]);
}

// IsShown is true only when the label and every container above it are visible, while visible()
// reports the label's own flag alone.
TEST(UiModel, IsShownFollowsEveryContainer) {
  NullBackend backend;
  Window window(backend, {},
                {Def("Outer", Kind::Frame), Def("Inner", Kind::Frame, "Outer"),
                 Def("Lbl", Kind::Label, "Inner")});
  struct Row {
    bool outer, inner, label, shown;
  };
  const Row rows[] = {{true, true, true, true},
                      {false, true, true, false},
                      {true, false, true, false},
                      {true, true, false, false}};
  // The same window is reused, but every row sets all three flags, so no state carries over.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.outer << row.inner << row.label);
    window["Outer"].SetVisible(row.outer);
    window["Inner"].SetVisible(row.inner);
    window["Lbl"].SetVisible(row.label);
    EXPECT_EQ(window["Lbl"].IsShown(), row.shown);
    EXPECT_EQ(window["Lbl"].visible(), row.label) << "own visibility is kept";
  }
}

// A drive is matched by its letter in any case, whatever follows it: "C:\\" picks the item "c:",
// and "d" picks "d: [DATA]", whose full text drive() then returns.
TEST(UiModel, SetDriveMatchesTheLetterAndRejectsAMissingDrive) {
  NullBackend backend;
  Window window(backend, {}, {Def("Drive1", Kind::DriveList)});
  Control& drive = window["Drive1"];
  drive.SetItems({"c:", "d: [DATA]"});

  drive.SetDrive("C:\\");
  EXPECT_EQ(drive.drive(), "c:");
  drive.SetDrive("d");
  EXPECT_EQ(drive.drive(), "d: [DATA]");
  // An absent letter and an empty string both throw platform::Error without touching the current
  // choice.
  for (const char* missing : {"E:\\", ""}) {
    SCOPED_TRACE(missing);
    EXPECT_THROW(drive.SetDrive(missing), platform::Error);
    EXPECT_EQ(drive.drive(), "d: [DATA]") << "a failed choice keeps the current drive";
  }
}

// By tab index the order is Lbl 0, CmdBack 1, CmdNext 2, CmdHelp 3; the label cannot take the
// focus and CmdBack is disabled, so Show lands on CmdNext.
TEST(UiModel, ShowFocusesTheFirstControlInTabOrderThatCanTakeIt) {
  NullBackend backend;
  auto def = [](std::string name, Kind kind, int tab) {
    ControlDef d = Def(std::move(name), kind);
    d.tabIndex = tab;
    return d;
  };
  Window window(backend, {},
                {def("CmdHelp", Kind::PushButton, 3), def("Lbl", Kind::Label, 0),
                 def("CmdBack", Kind::PushButton, 1), def("CmdNext", Kind::PushButton, 2),
                 Def("Pic", Kind::Picture)});
  window["CmdBack"].SetEnabled(false);
  window.Show();
  ASSERT_NE(window.focus(), nullptr);
  EXPECT_EQ(window.focus()->name(), "CmdNext");

  // TabOrder lists every control with a tab index, including the label and the disabled button,
  // but Pic, built without one, is left out.
  std::vector<std::string> order;
  for (Control* c : window.TabOrder()) order.push_back(c->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Lbl", "CmdBack", "CmdNext", "CmdHelp"}));
}

TEST(UiModel, TabWalksTheKeyboardOrderOverControlsThatCanTakeTheFocus) {
  NullBackend backend;
  auto def = [](std::string name, Kind kind, int tab, std::string container = "") {
    ControlDef d = Def(std::move(name), kind, std::move(container));
    d.tabIndex = tab;
    return d;
  };
  Window window(backend, {},
                {def("CmdNext", Kind::PushButton, 0), def("Lbl", Kind::Label, 1),
                 def("Fra", Kind::Frame, 2), def("Txt", Kind::TextBox, 3, "Fra"),
                 def("OptA", Kind::OptionButton, 4), def("Pr", Kind::ProgressBar, 5),
                 def("CmdOff", Kind::PushButton, 6), def("Drive1", Kind::DriveList, 7)});
  // With CmdOff disabled and Fra hidden (which hides Txt), the stops left are CmdNext, OptA and
  // Drive1; Lbl, Fra and Pr are passed over.
  window["CmdOff"].SetEnabled(false);
  window["Fra"].SetVisible(false);
  struct Row {
    const char* from;  // nullptr: no focus yet
    int step;
    const char* to;
  };
  // From no focus a forward step takes the first stop and a backward step the last, and steps wrap
  // both ways; from Lbl the step does not reach OptA, the stop after its place, but CmdNext.
  const Row rows[] = {{nullptr, 1, "CmdNext"}, {nullptr, -1, "Drive1"},  {"CmdNext", 1, "OptA"},
                      {"OptA", 1, "Drive1"},   {"Drive1", 1, "CmdNext"}, {"CmdNext", -1, "Drive1"},
                      {"Lbl", 1, "CmdNext"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.from ? row.from : "none") << " " << row.step);
    // The window is shared by all rows; only the focus is reset each time.
    window.SetFocus(row.from ? &window[row.from] : nullptr);
    window.MoveFocus(row.step);
    ASSERT_NE(window.focus(), nullptr);
    EXPECT_EQ(window.focus()->name(), row.to);
  }
}

TEST(UiModel, AccessKeysPressEnabledShownButtons) {
  struct CaptionRow {
    const char* caption;
    char key;
  };
  // The key is the letter after a single '&', in upper case; "&&" is a literal ampersand, and a
  // trailing '&' or an empty caption gives 0.
  const CaptionRow captions[] = {{"&Next >", 'N'},
                                 {"< &Back", 'B'},
                                 {"I &accept", 'A'},
                                 {"Fish && &Chips", 'C'},
                                 {"A && B", 0},
                                 {"Trailing &", 0},
                                 {"", 0}};
  for (const CaptionRow& row : captions) {
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(AccessKey(row.caption), row.key);
  }

  NullBackend backend;
  ControlDef back = Def("CmdBack", Kind::PushButton);
  back.text = "< &Back";
  ControlDef accept = Def("OptAccept", Kind::OptionButton);
  accept.text = "I &accept";
  ControlDef label = Def("Lbl", Kind::Label);
  label.text = "&Name";
  Window window(backend, {}, {back, accept, label});
  ClickCounter counter(window);

  // An access key on an option button both selects it and moves the focus to it.
  EXPECT_TRUE(window.PressAccessKey('A'));
  EXPECT_TRUE(window["OptAccept"].selected());
  EXPECT_EQ(window.focus(), &window["OptAccept"]) << "an option button takes the focus";
  // The label's "&Name" has a key, but labels are never pressed, so the call reports false.
  EXPECT_FALSE(window.PressAccessKey('N')) << "labels are not pressed";
  window["CmdBack"].SetEnabled(false);
  // A disabled button's key is not taken: the call reports false and raises no click.
  EXPECT_FALSE(window.PressAccessKey('B'));
  EXPECT_EQ(counter.clicks["CmdBack"], 0);
}

// A control of the keyboard order, with its caption.
ControlDef Keyed(std::string name, Kind kind, int tab, std::string text = {},
                 std::string container = {}) {
  // A tab index of -1 is used for the frames, which are no stops.
  ControlDef def = Def(std::move(name), kind, std::move(container));
  def.tabIndex = tab;
  def.text = std::move(text);
  return def;
}

// Two option groups (the options of one frame are one group) between other stops.
std::vector<ControlDef> GroupsLayout() {
  // OptB is declared before OptA but has the higher tab index, so Fra1's keyboard order is OptA,
  // OptB, OptE; Fra2's is OptC, OptD.
  return {Keyed("CmdNext", Kind::PushButton, 0),
          Keyed("Txt", Kind::TextBox, 1),
          Keyed("Fra1", Kind::Frame, -1),
          Keyed("OptB", Kind::OptionButton, 3, "", "Fra1"),
          Keyed("OptA", Kind::OptionButton, 2, "", "Fra1"),
          Keyed("OptE", Kind::OptionButton, 4, "", "Fra1"),
          Keyed("Fra2", Kind::Frame, -1),
          Keyed("OptC", Kind::OptionButton, 5, "", "Fra2"),
          Keyed("OptD", Kind::OptionButton, 6, "", "Fra2"),
          Keyed("CmdEnd", Kind::PushButton, 7)};
}

// A group is entered at its selected option, or at its first in keyboard order when none is
// selected or the selected one cannot take the focus; for example, from CmdEnd backwards with only
// OptB selected, Fra2 has no selection, so the focus goes to OptC, not OptD.
TEST(UiModel, AnOptionGroupIsOneTabStopItsSelectedOption) {
  struct Row {
    const char* what;
    std::vector<const char*> selected, disabled, hidden;
    const char* from;  // nullptr: no focus
    int step;
    const char* to;
  };
  const Row rows[] = {
      {"none selected: the first in keyboard order", {}, {}, {}, "Txt", 1, "OptA"},
      {"the selected one", {"OptB"}, {}, {}, "Txt", 1, "OptB"},
      {"from the group to the next group", {"OptB", "OptD"}, {}, {}, "OptB", 1, "OptD"},
      {"backwards into a group", {"OptB"}, {}, {}, "CmdEnd", -1, "OptC"},
      {"backwards out of a group", {"OptB"}, {}, {}, "OptB", -1, "Txt"},
      {"from an option that is not the stop", {"OptA"}, {}, {}, "OptB", 1, "OptC"},
      {"the selected one disabled: the first that can", {"OptA"}, {"OptA"}, {}, "Txt", 1, "OptB"},
      {"a hidden group is passed over", {}, {}, {"Fra2"}, "OptA", 1, "CmdEnd"},
      {"a whole group disabled", {}, {"OptA", "OptB", "OptE"}, {}, "Txt", 1, "OptC"},
      {"no focus, backwards", {"OptD"}, {}, {}, nullptr, -1, "CmdEnd"},
      {"wrapping", {"OptD"}, {}, {}, "CmdEnd", 1, "CmdNext"},
  };
  // One backend serves every row, but each row builds a new window so selections and states start
  // over.
  NullBackend backend;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Window window(backend, {}, GroupsLayout());
    for (const char* name : row.selected) window[name].Select();
    for (const char* name : row.disabled) window[name].SetEnabled(false);
    for (const char* name : row.hidden) window[name].SetVisible(false);
    window.SetFocus(row.from ? &window[row.from] : nullptr);
    window.MoveFocus(row.step);
    ASSERT_NE(window.focus(), nullptr);
    EXPECT_EQ(window.focus()->name(), row.to);
  }
}

TEST(UiModel, ArrowsMoveTheChoiceWithinTheGroupAsAClickDoes) {
  // Down and Right move to the next option of the group, Up and Left to the previous, wrapping
  // within the group and passing over disabled options.
  constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
  struct Row {
    const char* what;
    const char* from;
    int key;
    const char* disabled;  // nullptr: none
    bool used;             // the arrow is the window's
    const char* to;        // the focus afterwards, selected and clicked; nullptr: nothing changes
  };
  const Row rows[] = {
      {"Down: the next", "OptA", kDown, nullptr, true, "OptB"},
      {"Right: the next", "OptA", kRight, nullptr, true, "OptB"},
      {"Down wraps within the group", "OptE", kDown, nullptr, true, "OptA"},
      {"Up: the previous, wrapping", "OptA", kUp, nullptr, true, "OptE"},
      {"Left: the previous", "OptD", kLeft, nullptr, true, "OptC"},
      {"a disabled option is passed over", "OptA", kDown, "OptB", true, "OptE"},
      {"the selected option alone in its group: nothing", "OptC", kDown, "OptD", true, nullptr},
      {"a push button: nothing", "CmdNext", kDown, nullptr, true, nullptr},
      {"a text box keeps its arrows", "Txt", kDown, nullptr, false, nullptr},
      {"not an arrow", "OptA", 'A', nullptr, false, nullptr},
  };
  NullBackend backend;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Window window(backend, {}, GroupsLayout());
    // One selection per group, so each row starts with OptA and OptC chosen.
    window["OptA"].Select();
    window["OptC"].Select();
    if (row.disabled) window[row.disabled].SetEnabled(false);
    window.SetFocus(&window[row.from]);
    // Built after the selections above, so only the arrow's click is counted.
    ClickCounter counter(window);
    EXPECT_EQ(window.PressArrow(row.key), row.used);
    // Rows with no target expect the focus to stay where it was.
    const char* focus = row.to ? row.to : row.from;
    EXPECT_EQ(window.focus()->name(), focus);
    if (row.to) {
      EXPECT_TRUE(window[row.to].selected());
      EXPECT_EQ(counter.clicks, (std::map<std::string, int>{{row.to, 1}}));
    } else {
      EXPECT_TRUE(counter.clicks.empty());
    }
    // bools add as 0 or 1, so the sum checks that Fra1 still has exactly one selection.
    EXPECT_EQ(window["OptA"].selected() + window["OptB"].selected() + window["OptE"].selected(), 1)
        << "one per group";
  }
}

// With OptD disabled, OptC has no partner to move to, yet the arrow still selects it and clicks it
// because it was not selected.
TEST(UiModel, AnUnselectedOptionAloneInItsGroupIsSelectedByAnArrow) {
  NullBackend backend;
  Window window(backend, {}, GroupsLayout());
  window["OptD"].SetEnabled(false);
  window.SetFocus(&window["OptC"]);
  ClickCounter counter(window);
  // 40 is the Down code named kDown in the previous test.
  EXPECT_TRUE(window.PressArrow(40));
  EXPECT_TRUE(window["OptC"].selected());
  EXPECT_EQ(counter.clicks["OptC"], 1);
}

// The setup-information page's keys: "&Cancel" and "&Custom" share their letter.
TEST(UiModel, ASharedAccessKeyMovesTheFocusAndAUniqueOnePresses) {
  // By tab index the order is CmdNext 2... rather CmdNext 0, CmdCancel 2, Txt 6, OptDefault 8,
  // OptCustom 9; 'C' belongs to both CmdCancel and OptCustom.
  const std::vector<ControlDef> layout = {
      Keyed("CmdNext", Kind::PushButton, 0, "&Next >"),
      Keyed("CmdCancel", Kind::PushButton, 2, "&Cancel"),
      Keyed("Fra", Kind::Frame, -1),
      Keyed("Txt", Kind::TextBox, 6, "", "Fra"),
      Keyed("OptCustom", Kind::OptionButton, 9, "&Custom", "Fra"),
      Keyed("OptDefault", Kind::OptionButton, 8, "&Default", "Fra"),
  };
  struct Row {
    const char* what;
    const char* from;      // nullptr: no focus
    const char* disabled;  // nullptr: none
    const char* hidden;    // nullptr: none
    std::vector<const char*> focusAfterEachPress;
    const char* clicked;  // nullptr: none
  };
  // While two usable controls share the key, each press moves the focus to the next of them after
  // the current focus in keyboard order, wrapping: from Txt (6) to OptCustom (9), then CmdCancel
  // (2), then OptCustom again; once one is disabled or hidden, the key is unique and presses
  // CmdCancel, which leaves the focus where it is.
  const Row rows[] = {
      {"after the text box",
       "Txt",
       nullptr,
       nullptr,
       {"OptCustom", "CmdCancel", "OptCustom"},
       nullptr},
      {"after Next", "CmdNext", nullptr, nullptr, {"CmdCancel", "OptCustom", "CmdCancel"}, nullptr},
      {"from no focus", nullptr, nullptr, nullptr, {"CmdCancel", "OptCustom"}, nullptr},
      {"after the last", "OptCustom", nullptr, nullptr, {"CmdCancel"}, nullptr},
      {"the other disabled: pressed", "Txt", "OptCustom", nullptr, {"Txt"}, "CmdCancel"},
      {"the other hidden: pressed", "Txt", nullptr, "Fra", {nullptr}, "CmdCancel"},
  };
  NullBackend backend;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Window window(backend, {}, layout);
    window["OptDefault"].Select();
    // The focus is set before the hiding, so hiding Fra takes the focus away from Txt, and the
    // last row expects none.
    window.SetFocus(row.from ? &window[row.from] : nullptr);
    if (row.disabled) window[row.disabled].SetEnabled(false);
    if (row.hidden) window[row.hidden].SetVisible(false);
    ClickCounter counter(window);
    for (const char* expected : row.focusAfterEachPress) {
      EXPECT_TRUE(window.PressAccessKey('C'));
      EXPECT_EQ(window.focus() ? window.focus()->name() : "none", expected ? expected : "none");
    }
    // Moving the focus onto OptCustom does not select it.
    EXPECT_TRUE(window["OptDefault"].selected()) << "a shared key selects nothing";
    if (row.clicked) {
      EXPECT_EQ(counter.clicks, (std::map<std::string, int>{{row.clicked, 1}}));
    } else {
      EXPECT_TRUE(counter.clicks.empty());
    }
  }
}

class UiJournal : public testing::Test {
 protected:
  // The file is named after the current test and removed first, so a leftover from an earlier run
  // cannot pass as output.
  void SetUp() override {
    path_ =
        std::filesystem::path(testing::TempDir()) /
        (std::string("journal-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove(path_);
  }
  void TearDown() override {
    // Unset here so that later tests in the same process write no journal.
    zenlo::testing::UnsetVariable("ZENLO_UI_JOURNAL");
    std::filesystem::remove(path_);
  }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);  // a CR before LF would show
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path path_;
};

// Each event is one line of tab-separated fields, with backslash, tab, CR and LF in the texts
// written as \\, \t, \r and \n; a message box writes its title, its flags as a decimal number
// (kMbOk appears as 0) and its text.
TEST_F(UiJournal, WritesOneEscapedLinePerEvent) {
  zenlo::testing::SetVariable("ZENLO_UI_JOURNAL", path_.string());
  NullBackend backend;
  Window window(backend, Titled("Wizard"), {});
  // The null backend answers with kIdOk even though yes/no buttons were asked for.
  EXPECT_EQ(ShowMessage(backend, "First line\r\nSecond\n", "Setup", kMbYesNo | kMbIconQuestion),
            kIdOk);
  ShowMessage(backend, "Copy C:\\new\\\tx\\r", "Set\tup", kMbOk);
  // Creating the window writes nothing; showing it writes its current caption.
  window.Show();
  window.SetCaption("Wizard - Step 1");
  window.SetCaption("Wizard - Step 1");  // unchanged: no line
  // Progress writes its text, escaped, and the number as given.
  journal::Progress("Copying\tfiles", 40);
  EXPECT_EQ(Contents(),
            "msgbox\tSetup\t24\tFirst line\\r\\nSecond\\n\n"
            "msgbox\tSet\\tup\t0\tCopy C:\\\\new\\\\\\tx\\\\r\n"
            "caption\tWizard\n"
            "caption\tWizard - Step 1\n"
            "progress\tCopying\\tfiles\t40\n");
}

// Without the variable the file is not even created.
TEST_F(UiJournal, WritesNothingWithoutTheVariable) {
  zenlo::testing::UnsetVariable("ZENLO_UI_JOURNAL");
  NullBackend backend;
  Window window(backend, Titled("Wizard"), {});
  ShowMessage(backend, "text", "Setup", kMbOk);
  window.SetCaption("other");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace platform::ui
