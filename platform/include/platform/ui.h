// Window toolkit: the control model, its state and events once for every backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_backend.h"

namespace platform::ui {

inline constexpr int kTwipsPerPixel = 15;

inline constexpr int kKeyF1 = 112;

inline constexpr std::uint32_t kColorWhite = 0x00FFFFFF;
inline constexpr std::uint32_t kColorGrey = 0x00808080;
inline constexpr std::uint32_t kColorButtonFace = 0x8000000F;  // system colour COLOR_BTNFACE
inline constexpr std::uint32_t kColorWindowDefault = 0x8000000F;

enum class Kind {
  Frame,
  Label,
  PushButton,
  OptionButton,
  TextBox,
  DriveList,
  RichText,
  ProgressBar,
  Picture,
  Line,
};

struct Font {
  std::string face = "Tahoma";
  double points = 9.75;
  bool bold = false;
};

enum class Align { Left, Center };

// One row of a window's layout table. Positions are twips relative to the container's client
// area; for a Line, left/top and width/height hold the two end points (x1, y1, x2, y2).
struct ControlDef {
  std::string name;  // "CmdNext", "FraWizard(2)"
  Kind kind = Kind::Label;
  std::string container;  // empty: the window itself
  int left = 0, top = 0, width = 0, height = 0;
  std::string text;   // caption, text, or resource name (picture, rich text)
  int tabIndex = -1;  // -1: not in the keyboard order
  bool visible = true;
  bool enabled = true;
  bool isDefault = false;  // push button pressed by Enter while enabled
  bool border = true;      // frames, text boxes
  bool transparent = false;
  bool autoSize = false;  // labels sized to their text
  bool wordWrap = false;
  Align align = Align::Left;
  std::optional<Font> font;  // none: the window's font
  std::optional<std::uint32_t> backColor;
  std::uint32_t lineColor = kColorGrey;
  int lineWidthPixels = 1;
};

class Control;
class Window;

// Whether controls of that kind take the keyboard focus: buttons, text and rich-text boxes and
// drive lists do; frames, labels, pictures, lines and progress bars do not.
bool TakesFocus(Kind kind);

// The upper-case access key of a caption: the character after a single '&' ("&&" is a literal
// ampersand); 0 when there is none.
char AccessKey(std::string_view caption);

// A backend's on-screen counterpart of one control. Sync() is called after every change of the
// control's state; the peer reads what it needs from the control.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Sync() = 0;
};

// A control's state and its rules. Changes made from code and by the user go through the same
// setters, so every backend sees the same events.
class Control {
 public:
  Control(Window& window, ControlDef def);

  const ControlDef& def() const { return def_; }
  const std::string& name() const { return def_.name; }
  Kind kind() const { return def_.kind; }
  Window& window() const { return window_; }
  Control* container() const { return container_; }

  // Caption of buttons, labels and frames; text of text boxes; the markup of a rich-text box.
  const std::string& text() const { return text_; }
  void SetText(std::string text);

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible itself and inside visible containers.
  bool IsShown() const;

  std::uint32_t backColor() const { return backColor_; }
  void SetBackColor(std::uint32_t color);

  // Option buttons. Selecting raises the click event and deselects the other option buttons
  // of the same container; selecting an already selected button raises the click again.
  bool selected() const { return selected_; }
  void Select();

  // Progress bars.
  int value() const { return value_; }
  void SetValue(int value);
  int max() const { return max_; }
  void SetMax(int max);

  // Drive lists: the items ("C:", "D:"), and the current one. SetDrive takes any text that
  // begins with a drive letter ("C:\", "d:") and throws platform::Error when no item has it.
  const std::vector<std::string>& items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  const std::string& drive() const { return drive_; }
  void SetDrive(std::string_view drive);

  // A user's click, or Enter: buttons raise click only while enabled and shown; option buttons
  // are selected.
  void Click();
  // Moves the window's focus here, if the control can take it (see CanTakeFocus).
  void SetFocus();
  // Buttons, option buttons, text boxes, drive lists and rich-text boxes, while enabled and shown.
  bool CanTakeFocus() const;

  std::function<void()> onClick;

  void AttachPeer(std::unique_ptr<Peer> peer);
  Peer* peer() const { return peer_.get(); }

 private:
  friend class Window;
  void Changed();

  Window& window_;
  ControlDef def_;
  Control* container_ = nullptr;
  std::string text_;
  bool enabled_;
  bool visible_;
  std::uint32_t backColor_;
  bool selected_ = false;
  int value_ = 0;
  int max_ = 100;
  std::vector<std::string> items_;
  std::string drive_;
  std::unique_ptr<Peer> peer_;
};

class Backend;

struct WindowDef {
  std::string caption;
  int clientWidth = 0;   // twips
  int clientHeight = 0;  // twips
  Font font;
  std::string iconResource;
};

// A top-level window built from its layout table. Owned by the program; the backend attaches
// peers in Show() and drops them in Close().
class Window {
 public:
  Window(Backend& backend, WindowDef def, const std::vector<ControlDef>& layout);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const WindowDef& def() const { return def_; }
  Backend& backend() const { return backend_; }

  // The control of that name; throws std::out_of_range for a name not in the layout.
  Control& operator[](std::string_view name) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  const std::string& caption() const { return caption_; }
  void SetCaption(std::string caption);  // also noted in the automation journal

  // Shows the window centred, focus on the lowest tab index that can take it.
  void Show();
  // Closes the window for good; the program's loop ends when no window is left.
  void Close();
  bool shown() const { return shown_; }
  bool closed() const { return closed_; }

  // Input from the user, reported by the backend.
  void KeyDown(int keyCode);  // key preview: runs onKeyDown before the control sees the key
  // Enter, as the platform's dialogs take it: a push button with the focus is pressed itself;
  // with the focus anywhere else (or nowhere), the default button, unless it is disabled.
  void PressEnter();
  void RequestClose();  // the close box: closes unless onCloseRequest answers false

  // The control with the keyboard focus, or nullptr. The focus only goes where the program or
  // the person puts it: when the focused control can no longer take it (disabled, hidden, or in
  // a hidden frame), no control has it, rather than the next one in line, so that Enter never
  // presses a push button the person did not choose. A backend then keeps the keyboard with the
  // window itself.
  Control* focus() const { return focus_; }
  // Ignored for a control that cannot take the focus.
  void SetFocus(Control* control);
  // The controls in keyboard order (tab index ascending).
  std::vector<Control*> TabOrder() const;
  // Whether Tab stops at the control: it can take the focus (TakesFocus, enabled and shown) and,
  // for an option button, it stands for its group. The option buttons of one container are one
  // group and one stop: the selected one, or the first in keyboard order when none is selected
  // (or the selected one cannot take the focus).
  bool IsTabStop(const Control& control) const;
  // Tab (step 1) and Shift+Tab (step -1): the focus goes to the next tab stop in keyboard order
  // after the focused control, wrapping around.
  void MoveFocus(int step);
  // An arrow key (virtual-key code). On an option button, Up and Left (step -1), Down and Right
  // (step 1) move the focus to the previous or next option of its group that can take it,
  // wrapping around, and select it as a click of the user does. True when the arrow is the
  // window's: the focus is on an option or push button (where it does nothing else) or nowhere;
  // false for any other key, and where the focused control uses the arrows itself (text boxes,
  // lists).
  bool PressArrow(int keyCode);
  // Alt with a letter (upper case), among the enabled, shown push and option buttons whose
  // caption has that access key. When one has it, it is clicked (an option button takes the
  // focus too). When several have it, the focus moves to the next of them in keyboard order
  // after the focused control, wrapping around, and nothing is pressed. False when none has it.
  bool PressAccessKey(char letter);

  std::function<void(int keyCode)> onKeyDown;
  std::function<bool()> onCloseRequest;

  // Backend hook for window-level changes (caption, focus, closing).
  void AttachPeer(std::unique_ptr<Peer> peer);
  Peer* peer() const { return peer_.get(); }

 private:
  friend class Control;
  void Changed();
  Control* DefaultButton() const;
  // The option buttons of the control's container, in keyboard order.
  std::vector<Control*> OptionGroup(const Control& option) const;
  Control* GroupStop(const Control& option) const;
  // Called after a control's enabled or visible state changed.
  void DropFocusIfUnfit();

  Backend& backend_;
  WindowDef def_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::string caption_;
  Control* focus_ = nullptr;
  bool shown_ = false;
  bool closed_ = false;
  std::unique_ptr<Peer> peer_;
};

}  // namespace platform::ui
