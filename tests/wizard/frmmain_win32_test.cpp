// The wizard's window on native controls (Windows, or Wine under a display), driven with the
// keyboard as a person would. With ZENLO_SCREENSHOT_DIR set, each page is saved there as
// pageN.bmp.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FrmMain.h"
#include "FrmMainLayout.h"
#include "ModZenlo.h"
#include "ProgramMain.h"
#include "WizardResources.h"
#include "dialog_keys_walk.h"
#include "fake_machine_on_screen.h"
#include "layout_checks.h"
#include "platform/ui_layout.h"
#include "ui/win32_backend.h"
#include "ui_win32_helpers.h"

namespace zenlo {
namespace {

namespace ui = platform::ui;
using platform::win32::Win32Backend;
using namespace platform::win32::test;
using zenlo::testing::ShownControl;

constexpr char kTitle[] = "Zenlo 2.8 Server Installation Wizard";

using FakeMachineOnScreen = zenlo::testing::FakeMachineOnScreen<Win32Backend>;

// Saves what the screen shows of the window, frame included, as a 24-bit BMP file.
void SaveScreenshot(HWND window, const std::string& path) {
  RECT box;
  GetWindowRect(window, &box);
  const int width = box.right - box.left, height = box.bottom - box.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files keep their rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
  GdiFlush();
  const ::DWORD rowBytes = ((width * 3 + 3) / 4) * 4;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + rowBytes * height;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(pixels), rowBytes * height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The room a control's caption needs, measured here with the font the control holds, as the
// system draws it: a label's lines wrapped at its width (one line when it is sized to its text),
// a button's one line, an option button's after its circle.
ui::TextSize CaptionRoom(const ui::Control& control, HWND handle, int width, int dpi) {
  const ui::Kind kind = control.kind();
  if (control.text().empty() ||
      (kind != ui::Kind::Label && kind != ui::Kind::OptionButton && kind != ui::Kind::PushButton)) {
    return {};
  }
  const bool wraps =
      kind == ui::Kind::Label && !(control.def().autoSize && !control.def().wordWrap);
  HDC dc = GetDC(handle);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(handle, WM_GETFONT, 0, 0)));
  RECT text{0, 0, wraps ? width : 0, 0};
  DrawTextA(dc, control.text().c_str(), -1, &text,
            DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(handle, dc);
  // The classic option circle is 13 pixels at 96 DPI, and its caption starts a little after.
  const int glyph = kind == ui::Kind::OptionButton ? MulDiv(13 + 3, dpi, 96) : 0;
  return {static_cast<int>(text.right - text.left) + glyph,
          static_cast<int>(text.bottom - text.top)};
}

class WizardOnNativeControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterWizardResources(); }

  void SetUp() override {
    if (const char* missing = WindowsMissing()) GTEST_SKIP() << missing;
    machine_.fake.argumentText = kStartSwitch;
    machine_.fake.programFolder = "D:\\";
    machine_.fake.AddDrive('D');
    machine_.fake.PutFile("C:\\WINDOWS\\notepad.exe", "viewer");
    ASSERT_TRUE(form_.Load());
    form_.Show();
    ASSERT_TRUE(BringToFront(machine_.windows, Window()));
  }

  HWND Window() { return machine_.windows.WindowHandle(form_.window()); }
  HWND Handle(const char* name) { return machine_.windows.ControlHandle(form_.window()[name]); }
  bool PumpUntil(const std::function<bool()>& done) {
    return platform::win32::test::PumpUntil(machine_.windows, done);
  }
  bool PumpUntilCaption(const std::string& caption) {
    return PumpUntil([&] { return TextOf(Window()) == caption; });
  }

  void Screenshot(int page) {
    const char* folder = std::getenv("ZENLO_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    // Let every control finish painting before the picture is taken.
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (int pass = 0; pass < 5; ++pass) machine_.windows.ProcessPendingEventsNoWait();
    SaveScreenshot(Window(), std::string(folder) + "\\page" + std::to_string(page) + ".bmp");
  }

  // Every visible control of the page shown, as the screen has it.
  std::vector<ShownControl> ShownPage(int dpi) {
    std::vector<ShownControl> shown;
    for (const auto& control : form_.window().controls()) {
      if (!control->IsShown()) continue;
      HWND handle = machine_.windows.ControlHandle(*control);
      const RECT place = PlaceOf(handle);
      const ui::PixelBox box{place.left, place.top, place.right - place.left,
                             place.bottom - place.top};
      shown.push_back({control.get(), box, CaptionRoom(*control, handle, box.width, dpi)});
    }
    return shown;
  }

  // Moves to the next page as the person would, accepting the license on the way.
  void Next() {
    ui::Window& window = form_.window();
    if (window["FraWizard(1)"].visible()) window["OptLicenseAccept"].Click();
    window["CmdNext"].Click();
    for (int pass = 0; pass < 3; ++pass) machine_.windows.ProcessPendingEventsNoWait();
  }

  // A pixel of a control as the screen shows it.
  COLORREF PixelOf(const char* name, int x, int y) {
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (int pass = 0; pass < 3; ++pass) machine_.windows.ProcessPendingEventsNoWait();
    HDC dc = GetDC(Handle(name));
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(Handle(name), dc);
    return color;
  }

  FakeMachineOnScreen machine_;
  ModZenlo settings_;
  modRegistry registry_{machine_.fake.registry()};
  FrmMain form_{machine_, settings_, registry_};
};

TEST_F(WizardOnNativeControls, TheWindowIsBuiltOfTheSystemsControls) {
  EXPECT_EQ(TextOf(Window()), kTitle);
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, 463);   // 6945 twips
  EXPECT_EQ(client.bottom, 281);  // 4215 twips
  const NativeControl rows[] = {
      {"CmdNext", "Button", 310, 255, 69, 22, "&Next >"},
      {"CmdBack", "Button", 235, 255, 69, 22, "< &Back"},
      {"FraWizard(1)", "ZenloFrame", 0, 0, 463, 250, ""},
      {"ImgPicture", "Static", 0, 0, 138, 250, nullptr},
      {"TxtLicense", "RichEdit20A", 10, 33, 441, 160, nullptr},
      {"OptLicenseAccept", "Button", 10, 201, 236, 16, "I &accept the license agreement"},
      {"TxtUserName", "Edit", 48, 65, 332, 21, nullptr},
      {"Drive1", "ComboBox", 198, 208, 182, 22, "C:"},
      {"Pr", "msctls_progress32", 14, 67, 382, 13, ""},
      {"LblHeading(1)", "Static", 10, 10, -1, -1, "Please read the license agreement carefully."},
  };
  for (const NativeControl& row : rows) ExpectNativeControl(Handle(row.name), row);
  EXPECT_EQ(GetWindowLongPtrA(Handle("CmdNext"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetFocus(), Handle("CmdNext"));
  EXPECT_NE(TextOf(Handle("TxtLicense")).find("END USER LICENSE AGREEMENT"), std::string::npos);
  EXPECT_EQ(SendMessageA(Handle("Drive1"), CB_GETCOUNT, 0, 0), 2);  // C: and D:
  EXPECT_TRUE(IsWindowVisible(Handle("FraWizard(0)")));
  EXPECT_FALSE(IsWindowVisible(Handle("FraWizard(1)")));
}

TEST_F(WizardOnNativeControls, KeyboardWalksThePagesF1OpensTheReadmeAndCancelAsks) {
  Screenshot(0);
  struct Step {
    std::initializer_list<WORD> keys;
    int page;
  };
  // Enter presses Next, the default button, unless Next is disabled; Alt with the underlined
  // letter presses that control.
  const Step steps[] = {
      {{VK_RETURN}, 1},    {{VK_RETURN}, 1},  // Next is disabled until the license is accepted
      {{VK_MENU, 'A'}, 1}, {{VK_RETURN}, 2},    {{VK_TAB}, 2},
      {{VK_RETURN}, 3},    {{VK_MENU, 'B'}, 2}, {{VK_MENU, 'N'}, 3},
  };
  int shot = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "to page " << step.page);
    Chord(step.keys);
    const std::string caption = std::string(kTitle) + " - Step " + std::to_string(step.page);
    ASSERT_TRUE(PumpUntilCaption(caption)) << "caption: " << TextOf(Window());
    for (int pass = 0; pass < 3; ++pass) machine_.windows.ProcessPendingEventsNoWait();
    EXPECT_TRUE(IsWindowVisible(Handle(("FraWizard(" + std::to_string(step.page) + ")").c_str())));
    if (step.page > shot) Screenshot(shot = step.page);
  }
  EXPECT_TRUE(form_.window()["OptLicenseAccept"].selected());

  Chord({VK_F1});
  ASSERT_TRUE(PumpUntil([&] { return !machine_.fake.CallsNamed({"StartProcess"}).empty(); }));
  EXPECT_EQ(machine_.fake.CallsNamed({"StartProcess"}),
            (std::vector<std::string>{"StartProcess(Notepad D:\\Readme.txt, 1)"}));

  {
    BoxAnswer answer(kProgramTitle, IDNO);
    Chord({VK_MENU, 'C'});
    ASSERT_TRUE(PumpUntil([&] { return answer.answered(); }));
    EXPECT_EQ(answer.Texts(), "Are you sure you want to cancel Zenlo Server installation?");
  }
  EXPECT_FALSE(form_.window().closed()) << "No keeps the wizard open";
  SendMessageA(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(form_.window().closed()) << "the close box closes without the question";
}

// Run at several DPIs by wine_dpi_test.sh (the screen's DPI is the prefix's setting).
TEST_F(WizardOnNativeControls, EveryPageIsWholeAtTheScreensDpi) {
  const int dpi = ScreenDpi();
  SCOPED_TRACE(::testing::Message() << dpi << " DPI");
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, ui::TwipsToPixels(6945, dpi));
  EXPECT_EQ(client.bottom, ui::TwipsToPixels(4215, dpi));
  // The banner fills its box: its bottom right corner is the picture's blue, not the page's white.
  const ui::PixelBox banner = ui::TablePlace(form_.window()["ImgPicture"].def(), dpi);
  const COLORREF corner = PixelOf("ImgPicture", banner.width - 2, banner.height - 2);
  EXPECT_LT(GetRValue(corner), 128) << std::hex << corner;
  EXPECT_GT(GetBValue(corner), 128) << std::hex << corner;
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(::testing::Message() << "page " << page);
    ASSERT_TRUE(form_.window()["FraWizard(" + std::to_string(page) + ")"].visible());
    zenlo::testing::ExpectPageWhole(ShownPage(dpi), dpi);
    Screenshot(page);
    if (page < 3) Next();
  }
}

// Moved to a monitor of another DPI, the window takes the rectangle the system suggests and lays
// its pages out again at that DPI.
TEST_F(WizardOnNativeControls, ADpiChangeLaysTheWindowOutAgain) {
  constexpr UINT kWmDpiChanged = 0x02E0;
  const int dpi = ScreenDpi() == 144 ? 96 : 144;
  RECT frame{0, 0, ui::TwipsToPixels(6945, dpi), ui::TwipsToPixels(4215, dpi)};
  AdjustWindowRectEx(&frame, static_cast<::DWORD>(GetWindowLongPtrA(Window(), GWL_STYLE)), FALSE,
                     static_cast<::DWORD>(GetWindowLongPtrA(Window(), GWL_EXSTYLE)));
  OffsetRect(&frame, 40 - frame.left, 30 - frame.top);
  SendMessageA(Window(), kWmDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
  RECT window;
  GetWindowRect(Window(), &window);
  EXPECT_EQ(window.left, 40);
  EXPECT_EQ(window.top, 30);
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, ui::TwipsToPixels(6945, dpi));
  EXPECT_EQ(client.bottom, ui::TwipsToPixels(4215, dpi));
  const RECT banner = PlaceOf(Handle("ImgPicture"));
  EXPECT_EQ(banner.bottom - banner.top, ui::TwipsToPixels(3750, dpi));
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(::testing::Message() << "page " << page << " at " << dpi << " DPI");
    zenlo::testing::ExpectPageWhole(ShownPage(dpi), dpi);
    if (page < 3) Next();
  }
}

// Presses a key of the walk as a keyboard gives it.
void Press(const std::string& key) {
  if (key == "shift+Tab") return Chord({VK_SHIFT, VK_TAB});
  if (key == "alt+c") return Chord({VK_MENU, 'C'});
  const std::map<std::string, WORD> single = {{"Return", VK_RETURN},
                                              {"Tab", VK_TAB},
                                              {"Up", VK_UP},
                                              {"Down", VK_DOWN},
                                              {"Right", VK_RIGHT}};
  Chord({single.at(key)});
}

// The system's dialog keys stay out of the way: the model's rules hold on native controls too.
TEST_F(WizardOnNativeControls, DialogKeysMoveTheFocusAndTheChoicesAsInTheSystemsDialogs) {
  bool cancelPressed = false;
  form_.window()["CmdCancel"].onClick = [&] { cancelPressed = true; };
  for (const zenlo::testing::KeyStep& step : zenlo::testing::kDialogKeysWalk) {
    SCOPED_TRACE(std::string(step.key) + " to " + (step.focus ? step.focus : "none"));
    Press(step.key);
    ASSERT_TRUE(PumpUntil([&] { return Mismatch(form_, step).empty(); })) << Mismatch(form_, step);
    if (step.focus) {
      EXPECT_EQ(GetFocus(), Handle(step.focus));
    }
  }
  EXPECT_FALSE(cancelPressed);
}

// The person's side of a wizard that fails at its last step: the keys up to Finish, then the
// error report, which is looked at and closed.
class FailingInstallationWalk {
 public:
  FailingInstallationWalk()
      : thread_([this] {
          window = Wait([] {
            const HWND shown = FindWindowA("ZenloWindow", nullptr);
            return shown && IsWindowVisible(shown) ? shown : nullptr;
          });
          if (!window) return;
          SetForegroundWindow(window);
          if (!Wait([this] { return GetForegroundWindow() == window ? window : nullptr; })) return;
          for (auto keys : {std::initializer_list<WORD>{VK_RETURN},
                            {VK_MENU, 'A'},
                            {VK_RETURN},
                            {VK_RETURN},
                            {VK_RETURN}}) {
            Chord(keys);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
          const HWND box = Wait([] { return FindWindowA("#32770", kProgramTitle); });
          if (!box) return;
          owner = GetWindow(box, GW_OWNER);
          windowVisible = IsWindowVisible(window);
          PostMessageA(box, WM_COMMAND, IDOK, 0);
        }) {}
  ~FailingInstallationWalk() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  FailingInstallationWalk(const FailingInstallationWalk&) = delete;
  FailingInstallationWalk& operator=(const FailingInstallationWalk&) = delete;

  HWND window = nullptr;
  HWND owner = nullptr;
  bool windowVisible = false;

 private:
  static HWND Wait(const std::function<HWND()>& find) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    HWND found = nullptr;
    while (!(found = find()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return found;
  }

  std::thread thread_;
};

TEST(WizardErrorReportOnNativeControls, StandsOverTheWindowWhichStaysUntilTheBoxIsClosed) {
  if (const char* missing = WindowsMissing()) GTEST_SKIP() << missing;
  RegisterWizardResources();
  FakeMachineOnScreen machine;
  platform::fake::FakePlatform& fake = machine.fake;
  fake.argumentText = kStartSwitch;
  fake.programFolder = "D:\\";
  fake.AddDrive('D');
  fake.PutFolder("C:\\mysql\\Scripts");  // the server is there already
  fake.PutFolder("C:\\mysql\\data");
  fake.PutFile("C:\\mysql\\bin\\winmysqladmin.exe", "tool");
  fake.PutFile("D:\\Source\\T1.fr_", "table");  // no tools\PostInstall.exe: the last step fails
  FailingInstallationWalk person;
  EXPECT_EQ(RunWizard(machine), kExitErrorReport);
  person.Join();
  ASSERT_NE(person.window, nullptr) << "no wizard window";
  EXPECT_EQ(person.owner, person.window) << "the report does not belong to the wizard's window";
  EXPECT_TRUE(person.windowVisible) << "the window was gone before the report came";
}

}  // namespace
}  // namespace zenlo
