// The FLTK backend on a real display: geometry, key preview, Enter and the focus, access keys,
// message boxes.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control_defs.h"
#include "display_helpers.h"
#include "platform/error.h"
#include "platform/ui.h"
#include "ui/fltk_backend.h"
#include "ui/fltk_keys.h"

namespace platform::posix {
namespace {

using namespace platform::ui;
using zenlo::testing::Placed;

TEST(FltkKeys, VirtualKeyCodes) {
  struct KeyRow {
    int fltk, windows;
  };
  const KeyRow keys[] = {{FL_F + 1, kKeyF1}, {FL_F + 12, 123},  {'a', 'A'},        {'z', 'Z'},
                         {'5', '5'},         {FL_Enter, 13},    {FL_KP_Enter, 13}, {FL_Tab, 9},
                         {FL_Escape, 27},    {FL_KP + '3', 99}, {FL_Left, 37},     {FL_Button, 0}};
  for (const KeyRow& row : keys) {
    SCOPED_TRACE(row.fltk);
    EXPECT_EQ(VirtualKeyCode(row.fltk), row.windows);
  }
}

std::vector<ControlDef> Layout() {
  ControlDef ok = Placed("CmdOk", Kind::PushButton, "", 3150, 2400, 1035, 330, "&OK", 4);
  ok.isDefault = true;
  ControlDef line = Placed("Line1", Kind::Line, "", 15, 2250, 4485, 2250);
  // The buttons first, as in the wizard: FLTK offers a lost focus to the first child that takes it.
  return {
      Placed("CmdHelp", Kind::PushButton, "", 150, 2400, 1035, 330, "&Help", 5),
      ok,
      Placed("Fra", Kind::Frame, "", 150, 150, 4200, 1950),
      Placed("Lbl", Kind::Label, "Fra", 150, 300, 1500, 240, "Name"),
      Placed("Txt", Kind::TextBox, "Fra", 1800, 300, 2100, 315, "", 0),
      Placed("OptA", Kind::OptionButton, "Fra", 150, 900, 1500, 240, "Option &A", 1),
      Placed("OptB", Kind::OptionButton, "Fra", 150, 1200, 1500, 240, "Option &B", 2),
      Placed("Pr", Kind::ProgressBar, "Fra", 1800, 1200, 2100, 195),
      line,
  };
}

using test::Typist;

class FltkWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* missing = test::DisplayMissing()) GTEST_SKIP() << missing;
    WindowDef def;
    def.caption = testing::UnitTest::GetInstance()->current_test_info()->name();
    def.clientWidth = 4500;
    def.clientHeight = 3000;
    window_ = std::make_unique<Window>(backend_, def, Layout());
    for (const auto& control : window_->controls()) {
      control->onClick = [this, name = control->name()] { clicks_.push_back(name); };
    }
    window_->onKeyDown = [this](int code) {
      keys_.push_back(code);
      textWhenKeyArrived_.push_back((*window_)["Txt"].text());
    };
  }

  // Processes events until the condition holds; gives up after a generous deadline so that a
  // lost key fails the test instead of hanging it.
  bool PumpUntil(const std::function<bool()>& done) {
    return PumpUntil(done, [this] { backend_.ProcessPendingEvents(); });
  }
  bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& pass) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pass();
    }
    return true;
  }

  Control& operator[](const char* name) { return (*window_)[name]; }
  std::string Title() const { return window_->caption(); }

  FltkBackend backend_;
  std::unique_ptr<Window> window_;
  std::vector<std::string> clicks_;
  std::vector<int> keys_;
  std::vector<std::string> textWhenKeyArrived_;
};

TEST_F(FltkWindow, PeersSitAtTwipsOverFifteen) {
  window_->Show();
  Fl_Window* fl = backend_.FlWindowOf(*window_);
  ASSERT_NE(fl, nullptr);
  EXPECT_EQ(fl->w(), 300);
  EXPECT_EQ(fl->h(), 200);
  struct Geometry {
    const char* name;
    int x, y, w, h;  // window pixels; a frame's controls are placed from its corner
  };
  const Geometry rows[] = {
      {"Fra", 10, 10, 280, 130},   {"Txt", 130, 30, 140, 21}, {"OptB", 20, 90, 100, 16},
      {"CmdOk", 210, 160, 69, 22}, {"Line1", 1, 150, 299, 1},
  };
  for (const Geometry& row : rows) {
    SCOPED_TRACE(row.name);
    const Fl_Widget* widget = backend_.WidgetOf((*this)[row.name]);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->x(), row.x);
    EXPECT_EQ(widget->y(), row.y);
    EXPECT_EQ(widget->w(), row.w);
    EXPECT_EQ(widget->h(), row.h);
  }
}

TEST_F(FltkWindow, PeersMirrorTheModel) {
  window_->Show();
  (*this)["OptB"].Select();
  (*this)["Txt"].SetText("Ada");
  (*this)["Pr"].SetValue(40);
  (*this)["CmdOk"].SetEnabled(false);
  (*this)["Fra"].SetVisible(false);
  EXPECT_FALSE(backend_.WidgetOf((*this)["OptB"])->visible_r());
  EXPECT_FALSE(backend_.WidgetOf((*this)["CmdOk"])->active());
  (*this)["Fra"].SetVisible(true);
  EXPECT_TRUE(backend_.WidgetOf((*this)["OptB"])->visible_r());
  window_->SetCaption("Renamed");
  EXPECT_STREQ(backend_.FlWindowOf(*window_)->label(), "Renamed");
}

TEST_F(FltkWindow, KeyPreviewSeesF1BeforeTheFocusedTextBoxAndPassesItOn) {
  window_->Show();
  (*this)["Txt"].SetFocus();
  Typist typist(Title(), "F1 x");
  ASSERT_TRUE(PumpUntil([&] { return (*this)["Txt"].text() == "x"; }));
  ASSERT_EQ(keys_, (std::vector<int>{kKeyF1, 'X'}));
  EXPECT_EQ(textWhenKeyArrived_[1], "") << "the window saw 'x' before the text box did";
}

// A loop busy with its own work (a copy) keeps the window alive through the pass that never
// waits.
TEST_F(FltkWindow, PassesThatNeverWaitStillDeliverInput) {
  window_->Show();
  (*this)["Txt"].SetFocus();
  Typist typist(Title(), "w");
  ASSERT_TRUE(PumpUntil([&] { return (*this)["Txt"].text() == "w"; },
                        [this] {
                          std::this_thread::sleep_for(
                              std::chrono::milliseconds(1));  // the loop's own work
                          backend_.ProcessPendingEventsNoWait();
                        }));
}

// Enter goes where the model says: the focused push button, else the default one while it is
// enabled. FLTK must not hand the focus of a disabled or hidden control to a button of its own
// choice, or Enter would press that button.
TEST_F(FltkWindow, EnterPressesTheFocusedButtonElseTheEnabledDefault) {
  struct Step {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> clicks;
  };
  Control& ok = (*this)["CmdOk"];
  Control& help = (*this)["CmdHelp"];
  const Step steps[] = {
      {"a disabled default ignores Enter",
       [&] {
         (*this)["Txt"].SetFocus();
         ok.SetEnabled(false);
       },
       {}},
      {"a focused push button takes Enter itself",
       [&] {
         ok.SetEnabled(true);
         help.SetFocus();
       },
       {"CmdHelp"}},
      {"the focus in a text box: the default button",
       [&] { (*this)["Txt"].SetFocus(); },
       {"CmdOk"}},
      {"the focused button disabled: its focus goes to no other button",
       [&] {
         help.SetFocus();
         help.SetEnabled(false);
       },
       {"CmdOk"}},
      {"the frame of the focused option hidden",
       [&] {
         help.SetEnabled(true);
         (*this)["OptA"].SetFocus();
         (*this)["Fra"].SetVisible(false);
       },
       {"CmdOk"}},
  };
  window_->Show();
  (*this)["Txt"].SetFocus();
  {
    Typist typist(Title(), "F2");  // the window has had the keyboard once
    ASSERT_TRUE(PumpUntil([&] { return !keys_.empty(); }));
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.arrange();
    // FLTK's focus is the model's; without one, no control has it.
    Control* focus = window_->focus();
    for (const auto& control : window_->controls()) {
      if (control.get() == focus) continue;
      EXPECT_NE(Fl::focus(), backend_.WidgetOf(*control)) << "FLTK focused " << control->name();
    }
    clicks_.clear();
    keys_.clear();
    {
      Typist typist(Title(), "Return F2");  // F2 arrives after Enter has been handled
      ASSERT_TRUE(PumpUntil([&] { return !keys_.empty() && keys_.back() == kKeyF1 + 1; }));
    }
    EXPECT_EQ(clicks_, step.clicks);
  }
}

TEST_F(FltkWindow, AltWithAnAccessKeySelectsAndTabFollowsTheTabOrder) {
  window_->Show();
  (*this)["Txt"].SetFocus();
  (*this)["OptA"].SetEnabled(false);  // Tab passes over it
  Typist typist(Title(), "alt+b Tab Tab Tab");
  ASSERT_TRUE(PumpUntil([&] { return keys_.size() >= 5 && window_->focus()->name() == "Txt"; }));
  EXPECT_TRUE((*this)["OptB"].selected());
  EXPECT_EQ(clicks_, (std::vector<std::string>{"OptB"}));
}

TEST_F(FltkWindow, CloseBoxAsksTheModel) {
  window_->Show();
  bool allow = false;
  window_->onCloseRequest = [&] { return allow; };
  Fl_Window* fl = backend_.FlWindowOf(*window_);
  Fl::handle(FL_CLOSE, fl);
  EXPECT_FALSE(window_->closed());
  allow = true;
  Fl::handle(FL_CLOSE, fl);
  EXPECT_TRUE(window_->closed());
  EXPECT_EQ(backend_.FlWindowOf(*window_), nullptr);
  backend_.Run();  // no window left: returns at once
}

TEST_F(FltkWindow, HandlerFailureReachesTheEventLoop) {
  window_->Show();
  (*this)["CmdOk"].onClick = [] { throw platform::Error("Start program", "Notepad x", 2); };
  const std::pair<const char*, std::function<void()>> passes[] = {
      {"waiting", [this] { backend_.ProcessPendingEvents(); }},
      {"never waiting", [this] { backend_.ProcessPendingEventsNoWait(); }},
  };
  for (const auto& [name, pass] : passes) {
    SCOPED_TRACE(name);
    backend_.WidgetOf((*this)["CmdOk"])->do_callback();
    EXPECT_THROW(pass(), platform::Error);
    EXPECT_NO_THROW(pass()) << "reported once";
  }
}

TEST_F(FltkWindow, WindowAndBackendMayEndInEitherOrder) {
  window_->Show();
  window_.reset();  // destroyed while shown: the backend lets go of it
  backend_.Run();   // no window left

  auto backend = std::make_unique<FltkBackend>();
  Window window(*backend, WindowDef{}, Layout());
  window.Show();
  backend.reset();  // the window outlives its backend and must not call into it
  window["Txt"].SetText("still a model");
  EXPECT_EQ(window["Txt"].peer(), nullptr);
}

// The box stands over the window it belongs to, which stays shown while the box is up.
TEST_F(FltkWindow, AMessageBoxBelongsToTheShownWindow) {
  window_->Show();
  const std::string windowId = std::to_string(fl_xid(backend_.FlWindowOf(*window_)));
  std::string owner;
  bool windowShown = false;
  std::thread answer([&] {
    const std::string box = test::FindWindow("Report");
    if (box.empty()) return;
    windowShown = !test::FindWindow(Title()).empty();
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x1a00005"
    owner = test::Output("xprop -id " + box + " WM_TRANSIENT_FOR");
    owner = owner.substr(owner.find('#') == std::string::npos ? owner.size() : owner.find('#') + 2);
    (void)std::system(("xdotool key --window " + box + " Return >/dev/null 2>&1").c_str());
  });
  EXPECT_EQ(backend_.MessageBoxA("It failed.", "Report", kMbOk | kMbIconHand), kIdOk);
  answer.join();
  EXPECT_TRUE(windowShown);
  ASSERT_FALSE(owner.empty()) << "the box belongs to no window";
  EXPECT_EQ(std::stoul(owner, nullptr, 16), std::stoul(windowId));
}

TEST_F(FltkWindow, MessageBoxAnsweredByKeys) {
  struct Box {
    unsigned flags;
    const char* keys;
    int expected;
  };
  const Box boxes[] = {
      {kMbYesNo | kMbIconQuestion, "n", kIdNo},
      {kMbYesNo | kMbIconExclamation, "y", kIdYes},
      {kMbYesNo | kMbIconExclamation, "Return", kIdYes},
      {kMbYesNo, "Escape Tab Return", kIdNo},  // Escape leaves a Yes/No box open
      {kMbOk | kMbIconInformation, "Escape", kIdOk},
      {kMbOk | kMbIconHand, "Return", kIdOk},
  };
  int n = 0;
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.keys);
    const std::string title = "Box " + std::to_string(++n);
    Typist typist(title, box.keys);
    EXPECT_EQ(backend_.MessageBoxA("First line\r\nSecond & last line", title, box.flags),
              box.expected);
  }
}

}  // namespace
}  // namespace platform::posix
