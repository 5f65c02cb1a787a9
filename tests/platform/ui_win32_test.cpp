// The native window backend under Windows (or Wine): classes, geometry, key preview, Enter,
// Tab, access keys, the close box and message boxes.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <richedit.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control_defs.h"
#include "platform/error.h"
#include "platform/ui.h"
#include "ui/win32_backend.h"
#include "ui_win32_helpers.h"

namespace platform::win32 {
namespace {

using namespace platform::ui;
using zenlo::testing::Placed;
using namespace platform::win32::test;

// Positions and sizes are in twips, and the first test expects fifteen to a pixel: the frame at
// 150,150 sized 4200x1950 becomes 10,10 sized 280x130. The trailing number on focusable controls
// gives the Tab order the Tab test walks: Txt 0, OptA 1, OptB 2, Drive1 3, CmdOk 4, CmdHelp 5, Rtf
// 6.
std::vector<ControlDef> Layout() {
  // The default button: Enter clicks it while no other push button has the focus, and it wears
  // BS_DEFPUSHBUTTON.
  ControlDef ok = Placed("CmdOk", Kind::PushButton, "", 3150, 2400, 1035, 330, "&OK", 4);
  ok.isDefault = true;
  // The first test expects 15 and 2250 twips to land at x 1 and y 150, and 4485 to give a width of
  // 299 pixels, one pixel high.
  ControlDef line = Placed("Line1", Kind::Line, "", 15, 2250, 4485, 2250);
  // A 60-twip width is far too narrow for this caption, so autoSize must grow it past 60, as the
  // first test checks.
  ControlDef fixed = Placed("LblFit", Kind::Label, "Fra", 150, 1500, 60, 240, "Sized to its text");
  fixed.autoSize = true;
  return {
      Placed("Fra", Kind::Frame, "", 150, 150, 4200, 1950),
      Placed("Lbl", Kind::Label, "Fra", 150, 300, 1500, 240, "Name"),
      Placed("Txt", Kind::TextBox, "Fra", 1800, 300, 2100, 315, "", 0),
      Placed("OptA", Kind::OptionButton, "Fra", 150, 900, 1500, 240, "Option &A", 1),
      Placed("OptB", Kind::OptionButton, "Fra", 150, 1200, 1500, 240, "Option &B", 2),
      Placed("Pr", Kind::ProgressBar, "Fra", 1800, 1200, 2100, 195),
      Placed("Drive1", Kind::DriveList, "Fra", 1800, 1500, 2100, 330, "", 3),
      fixed,
      ok,
      Placed("CmdHelp", Kind::PushButton, "", 150, 2400, 1035, 330, "&Help", 5),
      Placed("Rtf", Kind::RichText, "", 1500, 2400, 1500, 330, "{\\rtf1\\ansi Plain {\\b bold}}",
             6),
      line,
  };
}

// Builds each test's window from Layout with the test's name as caption, and records every click
// by control name, every key the window previews and what Txt held at that moment. From these a
// test can tell that the window saw a key before the text box did.
class Win32Window : public testing::Test {
 protected:
  void SetUp() override {
    // When WindowsMissing gives a reason, every test is skipped with it.
    if (const char* missing = WindowsMissing()) GTEST_SKIP() << missing;
    WindowDef def;
    def.caption = testing::UnitTest::GetInstance()->current_test_info()->name();
    // 4500 by 3000 twips is a client area of 300 by 200 pixels.
    def.clientWidth = 4500;
    def.clientHeight = 3000;
    window_ = std::make_unique<Window>(backend_, def, Layout());
    for (const auto& control : window_->controls()) {
      // The name is captured by value, so each handler reports its own control.
      control->onClick = [this, name = control->name()] { clicks_.push_back(name); };
    }
    window_->onKeyDown = [this](int code) {
      keys_.push_back(code);
      // Read when the window's onKeyDown runs; if that runs before the edit handles the key, the
      // snapshot does not yet hold the key's character.
      textWhenKeyArrived_.push_back((*window_)["Txt"].text());
    };
    (*this)["Drive1"].SetItems({"C:", "D:", "Z:"});
    (*this)["Drive1"].SetDrive("C:");
  }

  // Shows the window and waits until it is the one the keyboard types into.
  void ShowActive() {
    window_->Show();
    // Tests that type need this window in front, and the assert stops the test otherwise.
    ASSERT_TRUE(test::BringToFront(backend_, backend_.WindowHandle(*window_)));
  }

  bool PumpUntil(const std::function<bool()>& done) { return test::PumpUntil(backend_, done); }

  Control& operator[](const char* name) { return (*window_)[name]; }
  HWND Handle(const char* name) { return backend_.ControlHandle((*this)[name]); }

  // Declared before window_, so window_ is destroyed first when the fixture ends.
  Win32Backend backend_;
  std::unique_ptr<Window> window_;
  std::vector<std::string> clicks_;
  std::vector<int> keys_;
  std::vector<std::string> textWhenKeyArrived_;
};

TEST_F(Win32Window, NativeControlsSitAtTwipsOverFifteen) {
  window_->Show();
  HWND window = backend_.WindowHandle(*window_);
  ASSERT_NE(window, nullptr);
  RECT client;
  GetClientRect(window, &client);
  // 4500/15 = 300 and 3000/15 = 200 pixels.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_EQ(TextOf(window), "NativeControlsSitAtTwipsOverFifteen");
  // The window has a fixed size: no minimize box, no maximize box and no sizing border.
  EXPECT_EQ(
      GetWindowLongPtrA(window, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);

  // A frame's controls sit in the frame's client area.
  const NativeControl rows[] = {
      {"Fra", "ZenloFrame", 10, 10, 280, 130, ""},
      {"Lbl", "Static", 10, 20, 100, 16, "Name"},
      {"Txt", "Edit", 120, 20, 140, 21, ""},
      {"OptB", "Button", 10, 80, 100, 16, "Option &B"},
      {"Pr", "msctls_progress32", 120, 80, 140, 13, ""},
      {"Drive1", "ComboBox", 120, 100, 140, 22, "C:"},
      {"CmdOk", "Button", 210, 160, 69, 22, "&OK"},
      {"Rtf", "RichEdit20A", 100, 160, 100, 22, nullptr},
      {"Line1", "Static", 1, 150, 299, 1, ""},
  };
  // Rows for children of Fra are relative to its client area: Txt at 1800,300 twips is at 120,20,
  // not at 130,30 from the window's corner. Rtf's text is checked after the loop.
  for (const NativeControl& row : rows) ExpectNativeControl(Handle(row.name), row);
  EXPECT_EQ(GetWindowLongPtrA(Handle("CmdOk"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongPtrA(Handle("OptA"), GWL_STYLE) & BS_TYPEMASK, BS_RADIOBUTTON);
  EXPECT_EQ(GetParent(Handle("Txt")), Handle("Fra"));

  const RECT fitted = PlaceOf(Handle("LblFit"));
  EXPECT_GT(fitted.right - fitted.left, 60) << "an auto-sized label grows to its text";
  EXPECT_EQ(SendMessageA(Handle("Drive1"), CB_GETCOUNT, 0, 0), 3);
  // SetDrive("C:") in SetUp selected the first of the three items.
  EXPECT_EQ(SendMessageA(Handle("Drive1"), CB_GETCURSEL, 0, 0), 0);
  EXPECT_GT(GetWindowTextLengthA(Handle("Rtf")), 0) << "the markup was read as rich text";
  char text[64] = {};
  GetWindowTextA(Handle("Rtf"), text, sizeof text);
  // The control holds the markup's plain text, not the markup itself.
  EXPECT_STREQ(text, "Plain bold");
  // Selects characters from..to and asks whether the selection's format is bold: 0..5 covers
  // "Plain" and 6..10 covers "bold".
  const auto bold = [this](int from, int to) {
    SendMessageA(Handle("Rtf"), EM_SETSEL, from, to);
    CHARFORMAT2A format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD;
    SendMessageA(Handle("Rtf"), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return (format.dwEffects & CFE_BOLD) != 0;
  };
  EXPECT_FALSE(bold(0, 5));
  EXPECT_TRUE(bold(6, 10)) << "the markup's bold outlasts the font of the window's DPI";
}

TEST_F(Win32Window, PeersMirrorTheModel) {
  window_->Show();
  (*this)["OptB"].Select();
  (*this)["Txt"].SetText("Ada");
  (*this)["Pr"].SetValue(40);
  (*this)["Drive1"].SetDrive("d");
  (*this)["CmdOk"].SetEnabled(false);
  (*this)["Fra"].SetVisible(false);
  EXPECT_EQ(SendMessageA(Handle("OptB"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(TextOf(Handle("Txt")), "Ada");
  EXPECT_EQ(SendMessageA(Handle("Pr"), PBM_GETPOS, 0, 0), 40);
  // SetDrive("d") picked index 1, the "D:" item, from a lowercase letter alone.
  EXPECT_EQ(SendMessageA(Handle("Drive1"), CB_GETCURSEL, 0, 0), 1);
  // Hiding the frame hides its children too, since IsWindowVisible is false while any parent is
  // hidden.
  EXPECT_FALSE(IsWindowVisible(Handle("OptB")));
  EXPECT_FALSE(IsWindowEnabled(Handle("CmdOk")));
  (*this)["Fra"].SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(Handle("OptB")));
  window_->SetCaption("Renamed");
  EXPECT_EQ(TextOf(backend_.WindowHandle(*window_)), "Renamed");
}

TEST_F(Win32Window, KeyPreviewSeesF1BeforeTheFocusedTextBoxAndPassesItOn) {
  ShowActive();
  (*this)["Txt"].SetFocus();
  ASSERT_EQ(GetFocus(), Handle("Txt"));
  Chord({VK_F1});
  Chord({'X'});
  ASSERT_TRUE(PumpUntil([&] { return (*this)["Txt"].text() == "x"; }));
  // F1 reaches the window's key handler even though a text box has the focus, and the X typed next
  // lands in Txt as a lowercase x.
  ASSERT_EQ(keys_, (std::vector<int>{kKeyF1, 'X'}));
  EXPECT_EQ(textWhenKeyArrived_[1], "") << "the window saw 'x' before the text box did";
}

TEST_F(Win32Window, EnterGoesThroughTheModelAndSpacePressesTheFocusedButton) {
  ShowActive();
  (*this)["Txt"].SetFocus();
  (*this)["CmdOk"].SetEnabled(false);
  Chord({VK_RETURN});
  Chord({'Y'});
  // Waiting for the y typed after Enter shows that the Enter was handled before clicks_ is
  // checked.
  ASSERT_TRUE(PumpUntil([&] { return (*this)["Txt"].text() == "y"; }));
  EXPECT_TRUE(clicks_.empty()) << "a disabled default button ignores Enter";
  (*this)["CmdOk"].SetEnabled(true);
  Chord({VK_RETURN});
  ASSERT_TRUE(PumpUntil([&] { return !clicks_.empty(); }));
  EXPECT_EQ(clicks_, (std::vector<std::string>{"CmdOk"}));

  (*this)["CmdHelp"].SetFocus();
  EXPECT_EQ(GetWindowLongPtrA(Handle("CmdHelp"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON)
      << "a focused push button wears the default border";
  // Meanwhile the default button gives up its border.
  EXPECT_EQ(GetWindowLongPtrA(Handle("CmdOk"), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  Chord({VK_SPACE});
  ASSERT_TRUE(PumpUntil([&] { return clicks_.size() == 2; }));
  Chord({VK_RETURN});  // a focused push button takes Enter itself
  ASSERT_TRUE(PumpUntil([&] { return clicks_.size() == 3; }));
  EXPECT_EQ(clicks_, (std::vector<std::string>{"CmdOk", "CmdHelp", "CmdHelp"}));

  (*this)["CmdHelp"].SetEnabled(false);  // the focus stays with the window, on no button
  EXPECT_EQ(GetFocus(), backend_.WindowHandle(*window_));
  // With no focused push button, the default border returns to CmdOk and Enter clicks it again.
  EXPECT_EQ(GetWindowLongPtrA(Handle("CmdOk"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  Chord({VK_RETURN});
  ASSERT_TRUE(PumpUntil([&] { return clicks_.size() == 4; }));
  EXPECT_EQ(clicks_.back(), "CmdOk");
}

TEST_F(Win32Window, AltWithAnAccessKeySelectsAndTabFollowsTheTabOrder) {
  ShowActive();
  (*this)["Txt"].SetFocus();
  (*this)["OptA"].SetEnabled(false);  // Tab passes over it
  // Alt+B picks OptB through the &B in its caption: it is selected, clicked and focused.
  Chord({VK_MENU, 'B'});
  ASSERT_TRUE(PumpUntil([&] { return (*this)["OptB"].selected(); }));
  EXPECT_EQ(clicks_, (std::vector<std::string>{"OptB"}));
  EXPECT_EQ(GetFocus(), Handle("OptB"));
  // Each step sends a chord, waits for native focus to reach the named control, then checks that
  // the model's focus agrees. Disabled OptA and the controls without a tab number are passed over,
  // Shift+Tab goes back, and the last Tab wraps from Rtf to Txt.
  const struct {
    std::initializer_list<WORD> keys;
    const char* focus;
  } steps[] = {{{VK_TAB}, "Drive1"}, {{VK_TAB}, "CmdOk"},   {{VK_SHIFT, VK_TAB}, "Drive1"},
               {{VK_TAB}, "CmdOk"},  {{VK_TAB}, "CmdHelp"}, {{VK_TAB}, "Rtf"},
               {{VK_TAB}, "Txt"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.focus);
    Chord(step.keys);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Handle(step.focus); }));
    EXPECT_EQ(window_->focus(), &(*this)[step.focus]);
  }
}

TEST_F(Win32Window, AClickMovesTheModelsFocus) {
  ShowActive();
  (*this)["Txt"].SetFocus();
  SetFocus(Handle("Drive1"));  // as a click into the list does
  // Posts an empty message so the pump has one to process after the native focus change; the model
  // must then report Drive1 as focused.
  PostMessageA(backend_.WindowHandle(*window_), WM_NULL, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return window_->focus() == &(*this)["Drive1"]; }));
}

TEST_F(Win32Window, CloseBoxAsksTheModel) {
  window_->Show();
  bool allow = false;
  // The handler's answer decides whether SC_CLOSE closes the window.
  window_->onCloseRequest = [&] { return allow; };
  HWND handle = backend_.WindowHandle(*window_);
  SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(window_->closed());
  allow = true;
  SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(window_->closed());
  // Once the window is closed, the backend has no handle for it.
  EXPECT_EQ(backend_.WindowHandle(*window_), nullptr);
  backend_.Run();  // no window left: returns at once
  EXPECT_FALSE(IsWindow(handle)) << "the native window is gone once events were processed";
}

TEST_F(Win32Window, HandlerFailureReachesTheEventLoop) {
  window_->Show();
  (*this)["CmdOk"].onClick = [] { throw platform::Error("Start program", "Notepad x", 2); };
  SendMessageA(Handle("CmdOk"), BM_CLICK, 0, 0);
  // The handler's exception does not come out of SendMessageA; it comes out of the next
  // ProcessPendingEvents call.
  EXPECT_THROW(backend_.ProcessPendingEvents(), platform::Error);
  EXPECT_NO_THROW(backend_.ProcessPendingEvents()) << "reported once";
}

TEST_F(Win32Window, WindowAndBackendMayEndInEitherOrder) {
  window_->Show();
  window_.reset();  // destroyed while shown: the backend lets go of it
  backend_.Run();   // no window left

  auto backend = std::make_unique<Win32Backend>();
  Window window(*backend, WindowDef{}, Layout());
  window.Show();
  backend.reset();  // the window outlives its backend and must not call into it
  window["Txt"].SetText("still a model");
  // With the backend gone the control has no peer, so SetText changed only the model.
  EXPECT_EQ(window["Txt"].peer(), nullptr);
}

TEST_F(Win32Window, MessageBoxesAreTheSystemsWithTheModelsFlagsAndAnswers) {
  struct Box {
    unsigned flags;
    int button;  // the native button pressed
    int expected;
  };
  // BoxAnswer is given each row's title and native button to press, and the model's answer must be
  // the matching kId value.
  const Box boxes[] = {
      {kMbYesNo | kMbIconQuestion, IDNO, kIdNo},
      {kMbYesNo | kMbIconExclamation, IDYES, kIdYes},
      {kMbOk | kMbIconHand, IDOK, kIdOk},
  };
  window_->Show();
  int n = 0;
  for (const Box& box : boxes) {
    // Each box gets its own title, by which BoxAnswer finds it.
    const std::string title = "Box " + std::to_string(++n);
    SCOPED_TRACE(title);
    BoxAnswer answer(title, box.button);
    EXPECT_EQ(backend_.MessageBoxA("First line\r\nSecond & last line", title, box.flags),
              box.expected);
    // The ampersand stays in the shown text rather than turning into an access key.
    EXPECT_NE(answer.Texts().find("Second & last line"), std::string::npos);
  }
  // The model's flag bits map onto the native MB_ values.
  EXPECT_EQ(NativeMessageBoxFlags(kMbYesNo | kMbIconExclamation),
            UINT{MB_YESNO | MB_ICONEXCLAMATION});
  EXPECT_EQ(NativeMessageBoxFlags(kMbOk | kMbIconInformation), UINT{MB_OK | MB_ICONINFORMATION});
}

}  // namespace
}  // namespace platform::win32
