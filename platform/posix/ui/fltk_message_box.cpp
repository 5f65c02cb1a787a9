// The modal message box in FLTK, laid out and keyed as the Windows one.
#include "fltk_message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "fltk_keys.h"
#include "fltk_look.h"
#include "platform/ui.h"

namespace platform::posix {

namespace {

// These answer IDs have no constant in ui, so they are defined here. The other IDs come from ui.
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;

// Layout sizes, in pixels.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 420;
// Bits 8 to 11 give the default button's index: 0x100 >> 8 is 1, the second button. RunMessageBox
// clamps the index to the buttons that exist.
constexpr unsigned kDefaultButtonMask = 0xF00;  // MB_DEFBUTTON2 is 0x100, MB_DEFBUTTON3 0x200

struct ButtonSpec {
  const char* label;
  int id;
};

// The low four bits choose the button row, and any other value gives OK alone. '&' marks the
// access key that AnswerKey matches; OK and Cancel have none and are reached by Enter or Escape.
std::vector<ButtonSpec> ButtonsOf(unsigned flags) {
  switch (flags & 0x0F) {
    case 1:  // MB_OKCANCEL
      return {{"OK", ui::kIdOk}, {"Cancel", ui::kIdCancel}};
    case 2:  // MB_ABORTRETRYIGNORE
      return {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
    case 3:  // MB_YESNOCANCEL
      return {{"&Yes", ui::kIdYes}, {"&No", ui::kIdNo}, {"Cancel", ui::kIdCancel}};
    case ui::kMbYesNo:
      return {{"&Yes", ui::kIdYes}, {"&No", ui::kIdNo}};
    case 5:  // MB_RETRYCANCEL
      return {{"&Retry", IDRETRY}, {"Cancel", ui::kIdCancel}};
    default:
      return {{"OK", ui::kIdOk}};
  }
}

// What Escape and the close box answer: Cancel where there is one, OK in a box with OK alone,
// nothing otherwise (a Yes/No box must be answered).
int EscapeAnswer(const std::vector<ButtonSpec>& buttons) {
  for (const ButtonSpec& b : buttons) {
    if (b.id == ui::kIdCancel) return b.id;
  }
  // A Yes/No box or an Abort/Retry/Ignore box gets 0 here.
  return buttons.size() == 1 ? buttons.front().id : 0;
}

enum class Icon { NoIcon, Stop, Question, Exclamation, Information };

// Bits 4 to 7 choose the icon, and an unknown value draws none.
Icon IconOf(unsigned flags) {
  switch (flags & 0xF0) {
    case ui::kMbIconHand:
      return Icon::Stop;
    case ui::kMbIconQuestion:
      return Icon::Question;
    case ui::kMbIconExclamation:
      return Icon::Exclamation;
    case ui::kMbIconInformation:
      return Icon::Information;
    default:
      return Icon::NoIcon;
  }
}

class IconWidget : public Fl_Widget {
 public:
  IconWidget(int x, int y, Icon icon) : Fl_Widget(x, y, kIconSize, kIconSize), icon_(icon) {}

  void draw() override {
    switch (icon_) {
      case Icon::Stop:
        Disc(fl_rgb_color(204, 0, 0));
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
        fl_line(x() + 10, y() + 10, x() + 22, y() + 22);
        fl_line(x() + 22, y() + 10, x() + 10, y() + 22);
        fl_line_style(0);
        break;
      case Icon::Question:
        Disc(fl_rgb_color(0, 70, 170));
        Glyph("?", FL_WHITE);
        break;
      case Icon::Information:
        Disc(fl_rgb_color(0, 70, 170));
        Glyph("i", FL_WHITE);
        break;
      case Icon::Exclamation:
        fl_color(fl_rgb_color(250, 200, 0));
        // The triangle's apex is at the top centre and its base runs along the bottom edge.
        fl_polygon(x() + 16, y() + 1, x() + 31, y() + 30, x() + 1, y() + 30);
        fl_color(FL_BLACK);
        fl_loop(x() + 16, y() + 1, x() + 31, y() + 30, x() + 1, y() + 30);
        // The glyph is moved 4 pixels down, into the wider lower part of the triangle.
        Glyph("!", FL_BLACK, 4);
        break;
      case Icon::NoIcon:
        break;
    }
  }

 private:
  void Disc(Fl_Color color) const {
    fl_color(color);
    fl_pie(x(), y(), kIconSize, kIconSize, 0, 360);
  }
  void Glyph(const char* text, Fl_Color color, int dy = 0) const {
    fl_color(color);
    fl_font(FL_HELVETICA_BOLD, 22);
    fl_draw(text, x(), y() + dy, kIconSize, kIconSize, FL_ALIGN_CENTER, nullptr, 0);
  }

  Icon icon_;
};

// The box's text: shown as it stands, '&' and '@' included.
class TextWidget : public Fl_Box {
 public:
  TextWidget(int x, int y, int w, int h, const std::string& label) : Fl_Box(x, y, w, h) {
    set_flag(SHORTCUT_LABEL);  // so that the escaped "&&" shows one '&'
    copy_label(label.c_str());
    align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
  }
  // The measured width, without the 3 pixels FLTK would indent a left-aligned label by.
  void draw() override { draw_label(x(), y(), w(), h()); }
};

// answer stays 0 until the box is answered. RunMessageBox's loop waits on it, and the key handler,
// the button callback and the close box all set it.
class Dialog : public Fl_Double_Window {
 public:
  Dialog(int w, int h, const std::string& title) : Fl_Double_Window(w, h) {
    copy_label(title.c_str());
  }

  int answer = 0;
  int escapeAnswer = 0;
  // Buttons in the order they are shown, each paired with its ID. Both mouse presses and keys find
  // their answer through this list.
  std::vector<std::pair<Fl_Button*, int>> buttons;
  Fl_Button* defaultButton = nullptr;

  int handle(int event) override {
    // Keys come as FL_KEYBOARD through the focused button, or as FL_SHORTCUT when none has it.
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && AnswerKey()) return 1;
    return Fl_Double_Window::handle(event);
  }

 private:
  // Enter and Escape are always consumed, even when answer stays 0, so FLTK's own handling never
  // acts on them. Other keys return false and fall through.
  bool AnswerKey() {
    const int key = Fl::event_key();
    if (key == FL_Enter || key == FL_KP_Enter) {
      // Enter presses the button that has the focus, the default one at first.
      Fl_Button* pressed = defaultButton;
      // If no button has the focus, the default button is pressed.
      for (const auto& [button, id] : buttons) {
        if (Fl::focus() == button) pressed = button;
      }
      for (const auto& [button, id] : buttons) {
        if (button == pressed) answer = id;
      }
      return true;
    }
    if (key == FL_Escape) {
      answer = escapeAnswer;  // 0 keeps the box open
      return true;
    }
    // The key goes through VirtualKeyCode, so both 'y' and 'Y' become 'Y'. That value is then
    // compared with what ui::AccessKey gives for each button's label.
    const char letter = static_cast<char>(VirtualKeyCode(key));
    if (std::isalnum(static_cast<unsigned char>(letter))) {
      for (const auto& [button, id] : buttons) {
        if (ui::AccessKey(button->label()) == letter) {
          answer = id;
          return true;
        }
      }
    }
    return false;
  }
};

// This is the callback of every button: it looks up the pressed widget's ID.
void ButtonPressed(Fl_Widget* widget, void*) {
  auto* dialog = static_cast<Dialog*>(widget->window());
  for (const auto& [button, id] : dialog->buttons) {
    if (button == widget) dialog->answer = id;
  }
}

// This replaces the window's default callback, so the window is never hidden here. Only the close
// box (FL_CLOSE) answers; when escapeAnswer is 0, the box stays open.
void CloseBox(Fl_Widget* widget, void*) {
  auto* dialog = static_cast<Dialog*>(widget);
  if (Fl::event() == FL_CLOSE) dialog->answer = dialog->escapeAnswer;
}

}  // namespace

// The order of preference is Cancel, then No, then Abort. Yes/No gives No, Abort/Retry/Ignore
// gives Abort, and OK alone gives OK.
int CautiousAnswer(unsigned flags) {
  const std::vector<ButtonSpec> buttons = ButtonsOf(flags);
  for (int id : {ui::kIdCancel, ui::kIdNo, IDABORT}) {
    for (const ButtonSpec& b : buttons) {
      if (b.id == id) return id;
    }
  }
  return buttons.front().id;
}

int RunMessageBox(const std::string& text, const std::string& title, unsigned flags) {
  const std::vector<ButtonSpec> specs = ButtonsOf(flags);
  const Icon icon = IconOf(flags);
  const FltkFont font = ToFltkFont(ui::Font{"Tahoma", 8.0, false});
  // '&' and '@' are escaped so that the text shows as it stands.
  const std::string label = LabelText(UnixLineBreaks(text), false);

  fl_font(font.face, font.size);
  int textW = kMaxTextWidth, textH = 0;
  // textW is passed in as the wrap limit and comes back as the measured width. textH is raised to
  // at least one line for empty text.
  fl_measure(label.c_str(), textW, textH);
  textH = std::max(textH, fl_height());

  // With an icon, the text starts at 12 + 32 + 12 = 56.
  const int textX = kMargin + (icon == Icon::NoIcon ? 0 : kIconSize + kMargin);
  const int iconH = icon == Icon::NoIcon ? 0 : kIconSize;
  // Text shorter than the icon is centred against it; taller text starts at the margin.
  const int textY = kMargin + std::max(0, (iconH - textH) / 2);
  const int n = static_cast<int>(specs.size());
  // Three buttons take 3 × 75 + 2 × 6 = 237 pixels.
  const int rowW = n * kButtonWidth + (n - 1) * kButtonGap;
  const int width = std::max(textX + textW + kMargin, rowW + 2 * kMargin);
  // The buttons sit below whichever is lower, the text or the icon, plus the margin and 2 pixels.
  const int buttonY = std::max(textY + textH, kMargin + iconH) + kMargin + 2;
  const int height = buttonY + kButtonHeight + kMargin;

  // Clears the current group so the dialog joins no open group; its children are added explicitly.
  Fl_Group::current(nullptr);
  Dialog dialog(width, height, title);
  dialog.escapeAnswer = EscapeAnswer(specs);
  if (icon != Icon::NoIcon) dialog.add(new IconWidget(kMargin, kMargin, icon));
  auto* textBox = new TextWidget(textX, textY, textW, textH, label);
  textBox->labelfont(font.face);
  textBox->labelsize(font.size);
  dialog.add(textBox);
  // MB_DEFBUTTON3 on a two-button box clamps to index 1, the last button.
  const unsigned defaultIndex = std::min<unsigned>((flags & kDefaultButtonMask) >> 8, n - 1);
  int x = (width - rowW) / 2;
  for (const ButtonSpec& choice : specs) {
    auto* button = new Fl_Button(x, buttonY, kButtonWidth, kButtonHeight, choice.label);
    button->labelfont(font.face);
    button->labelsize(font.size);
    button->callback(ButtonPressed);
    dialog.add(button);
    dialog.buttons.emplace_back(button, choice.id);
    x += kButtonWidth + kButtonGap;
  }
  dialog.defaultButton = dialog.buttons[defaultIndex].first;
  dialog.callback(CloseBox);
  // Minimum and maximum are equal, so the box cannot be resized.
  dialog.size_range(width, height, width, height);
  int sx, sy, sw, sh;
  // The box is centred in the work area of screen 0.
  Fl::screen_work_area(sx, sy, sw, sh, 0);
  dialog.position(sx + (sw - width) / 2, sy + (sh - height) / 2);
  dialog.set_modal();
  dialog.show();
  dialog.defaultButton->take_focus();

  while (dialog.answer == 0 && dialog.shown()) Fl::wait();
  dialog.hide();
  // An unanswered box falls back to the cautious answer.
  return dialog.answer != 0 ? dialog.answer : CautiousAnswer(flags);
}

}  // namespace platform::posix
