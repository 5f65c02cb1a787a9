// The wizard's window on FLTK over the fake machine: every page whole at the 96 DPI that FLTK
// windows are drawn at, as the native windows are at every DPI; its dialog keys, typed through
// the X server as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "FrmMain.h"
#include "ModZenlo.h"
#include "WizardResources.h"
#include "dialog_keys_walk.h"
#include "display_helpers.h"
#include "fake_machine_on_screen.h"
#include "layout_checks.h"
#include "platform/ui_layout.h"
#include "ui/fltk_backend.h"
// Last: the X headers that FLTK brings define names such as Bool.
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

namespace zenlo {
namespace {

namespace ui = platform::ui;
using platform::posix::FltkBackend;
using zenlo::testing::ShownControl;

using FakeMachineOnFltk = zenlo::testing::FakeMachineOnScreen<FltkBackend>;

// The room a caption needs in the widget's label font: a label's lines wrapped at its width
// (one line when it is sized to its text), a button's one line, an option's after its circle,
// which FLTK draws as wide as the button is high.
ui::TextSize CaptionRoom(const ui::Control& control, const Fl_Widget& widget) {
  const ui::Kind kind = control.kind();
  if (!widget.label() || !*widget.label() ||
      (kind != ui::Kind::Label && kind != ui::Kind::OptionButton && kind != ui::Kind::PushButton)) {
    return {};
  }
  const bool wraps =
      kind == ui::Kind::Label && !(control.def().autoSize && !control.def().wordWrap);
  fl_font(widget.labelfont(), widget.labelsize());
  int width = wraps ? widget.w() : 0, height = 0;
  fl_measure(widget.label(), width, height, 0);
  return {width + (kind == ui::Kind::OptionButton ? widget.h() + 2 : 0), height};
}

TEST(WizardOnFltk, EveryPageIsWholeAt96Dpi) {
  if (const char* missing = platform::test::DisplayMissing()) GTEST_SKIP() << missing;
  RegisterWizardResources();
  FakeMachineOnFltk machine;
  machine.fake.argumentText = kStartSwitch;
  machine.fake.programFolder = "D:\\";
  machine.fake.AddDrive('D');
  ModZenlo settings;
  modRegistry registry{machine.fake.registry()};
  FrmMain form{machine, settings, registry};
  ASSERT_TRUE(form.Load());
  form.Show();
  ui::Window& window = form.window();
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(::testing::Message() << "page " << page);
    machine.windows.ProcessPendingEventsNoWait();
    std::vector<ShownControl> shown;
    for (const auto& control : window.controls()) {
      if (!control->IsShown()) continue;
      const Fl_Widget* widget = machine.windows.WidgetOf(*control);
      ASSERT_NE(widget, nullptr) << control->name();
      // Widgets sit in window coordinates; the checks want the container's.
      const Fl_Widget* container =
          control->container() ? machine.windows.WidgetOf(*control->container()) : nullptr;
      const int originX = container ? container->x() : 0, originY = container ? container->y() : 0;
      shown.push_back({control.get(),
                       {widget->x() - originX, widget->y() - originY, widget->w(), widget->h()},
                       CaptionRoom(*control, *widget)});
    }
    zenlo::testing::ExpectPageWhole(shown, ui::kBaseDpi);
    if (page == 1) window["OptLicenseAccept"].Click();
    if (page < 3) window["CmdNext"].Click();
  }
  window.Close();
}

class WizardKeysOnFltk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterWizardResources(); }

  void SetUp() override {
    if (const char* missing = platform::test::DisplayMissing()) GTEST_SKIP() << missing;
    machine_.fake.argumentText = kStartSwitch;
    machine_.fake.programFolder = "D:\\";
    machine_.fake.AddDrive('D');
    ASSERT_TRUE(form_.Load());
    form_.Show();
  }

  // Types the key into the window and processes events until `done` holds, or a deadline that
  // a lost key reaches.
  bool Type(const char* key, const std::function<bool()>& done) {
    platform::test::Typist typist(form_.window().caption(), key);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      machine_.windows.ProcessPendingEvents();
    }
    return true;
  }

  FakeMachineOnFltk machine_;
  ModZenlo settings_;
  modRegistry registry_{machine_.fake.registry()};
  FrmMain form_{machine_, settings_, registry_};
};

TEST_F(WizardKeysOnFltk, DialogKeysMoveTheFocusAndTheChoicesAsInTheSystemsDialogs) {
  bool cancelPressed = false;
  form_.window()["CmdCancel"].onClick = [&] { cancelPressed = true; };
  for (const zenlo::testing::KeyStep& step : zenlo::testing::kDialogKeysWalk) {
    SCOPED_TRACE(std::string(step.key) + " to " + (step.focus ? step.focus : "none"));
    ASSERT_TRUE(Type(step.key, [&] { return Mismatch(form_, step).empty(); }))
        << Mismatch(form_, step);
    if (step.focus) {
      EXPECT_EQ(Fl::focus(), machine_.windows.WidgetOf(form_.window()[step.focus]));
    }
  }
  EXPECT_FALSE(cancelPressed);
}

}  // namespace
}  // namespace zenlo
