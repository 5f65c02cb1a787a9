// The control model: state and events, the same for every backend.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/error.h"
#include "platform/ui.h"
#include "platform/ui_journal.h"
#include "platform/ui_resources.h"

namespace platform::ui {

namespace {

// Compares only the first characters, ignoring case, so "c:" matches "C:". An empty string matches
// nothing.
bool SameDriveLetter(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() &&
         std::toupper(static_cast<unsigned char>(a[0])) ==
             std::toupper(static_cast<unsigned char>(b[0]));
}

}  // namespace

bool TakesFocus(Kind kind) {
  switch (kind) {
    case Kind::PushButton:
    case Kind::OptionButton:
    case Kind::TextBox:
    case Kind::DriveList:
    case Kind::RichText:
      return true;
    default:
      return false;
  }
}

// "&&" is a literal ampersand and is stepped over. The first other "&" marks the next character,
// which is returned in upper case, so "Save && E&xit" gives 'X'; no mark, or only a trailing "&",
// gives 0.
char AccessKey(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

Control::Control(Window& window, ControlDef def)
    : window_(window),
      def_(std::move(def)),
      text_(def_.text),
      enabled_(def_.enabled),
      visible_(def_.visible),
      backColor_(def_.backColor.value_or(kColorWindowDefault)) {}

void Control::Changed() {
  if (peer_) peer_->Sync();
}

void Control::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
  // Runs after the change, so the window can drop the focus from a control that is now disabled.
  window_.DropFocusIfUnfit();
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
  window_.DropFocusIfUnfit();
}

// A control is shown only when it and every container above it are visible.
bool Control::IsShown() const {
  for (const Control* c = this; c; c = c->container_) {
    if (!c->visible_) return false;
  }
  return true;
}

void Control::SetBackColor(std::uint32_t color) {
  if (color == backColor_) return;
  backColor_ = color;
  Changed();
}

void Control::Select() {
  // The partners lose their selection first, so the click handler sees the final state.
  for (const auto& other : window_.controls()) {
    if (other.get() != this && other->kind() == Kind::OptionButton &&
        other->container_ == container_ && other->selected_) {
      other->selected_ = false;
      other->Changed();
    }
  }
  if (!selected_) {
    selected_ = true;
    Changed();
  }
  // The click handler runs on every Select, even when this option was already selected.
  if (onClick) onClick();
}

void Control::SetValue(int value) {
  // The value is clamped first, so setting 150 with a max of 100 stores 100.
  value = std::clamp(value, 0, max_);
  if (value == value_) return;
  value_ = value;
  Changed();
}

void Control::SetMax(int max) {
  if (max == max_) return;
  max_ = max;
  // Lowering the maximum pulls the value down with it; raising it leaves the value alone.
  value_ = std::min(value_, max_);
  Changed();
}

void Control::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  Changed();
}

// The drive is matched by letter and the matching item's own text is stored. When no item has that
// letter, an Error with kErrorNotReady is thrown.
void Control::SetDrive(std::string_view drive) {
  const auto item = std::find_if(items_.begin(), items_.end(),
                                 [&](const std::string& i) { return SameDriveLetter(i, drive); });
  if (item == items_.end()) {
    throw Error("Select drive", std::string(drive), kErrorNotReady);
  }
  if (*item == drive_) return;
  drive_ = *item;
  Changed();
}

void Control::Click() {
  // Disabled or hidden controls ignore clicks. An option button selects itself, which also runs
  // its handler.
  if (!enabled_ || !IsShown()) return;
  if (kind() == Kind::OptionButton) {
    Select();
  } else if (onClick) {
    onClick();
  }
}

void Control::SetFocus() { window_.SetFocus(this); }

bool Control::CanTakeFocus() const { return TakesFocus(kind()) && enabled_ && IsShown(); }

void Control::AttachPeer(std::unique_ptr<Peer> peer) { peer_ = std::move(peer); }

Window::Window(Backend& backend, WindowDef def, const std::vector<ControlDef>& layout)
    : backend_(backend), def_(std::move(def)), caption_(def_.caption) {
  for (const ControlDef& row : layout) {
    controls_.push_back(std::make_unique<Control>(*this, row));
  }
  // A second pass, so a container may come after the controls inside it in the layout. An unknown
  // container name throws std::out_of_range from operator[].
  for (const auto& control : controls_) {
    if (!control->def().container.empty()) control->container_ = &(*this)[control->def().container];
  }
}

Window::~Window() = default;

Control& Window::operator[](std::string_view name) const {
  for (const auto& control : controls_) {
    if (control->name() == name) return *control;
  }
  throw std::out_of_range("no control named " + std::string(name));
}

void Window::Changed() {
  if (peer_) peer_->Sync();
}

void Window::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  journal::Caption(caption_);
  Changed();
}

// Controls with a negative tabIndex are left out. The stable sort keeps layout order among equal
// indices.
std::vector<Control*> Window::TabOrder() const {
  std::vector<Control*> order;
  for (const auto& control : controls_) {
    if (control->def().tabIndex >= 0) order.push_back(control.get());
  }
  std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
    return a->def().tabIndex < b->def().tabIndex;
  });
  return order;
}

void Window::Show() {
  // A window is shown at most once and never after Close. The first focusable control in tab order
  // gets the focus, whether or not it is its group's tab stop.
  if (shown_ || closed_) return;
  shown_ = true;
  journal::Caption(caption_);  // a script learns that the window is up, and under which caption
  for (Control* control : TabOrder()) {
    if (control->CanTakeFocus()) {
      focus_ = control;
      break;
    }
  }
  backend_.ShowWindow(*this);
}

void Window::Close() {
  if (closed_) return;
  closed_ = true;
  if (shown_) backend_.CloseWindow(*this);
  Changed();
}

void Window::SetFocus(Control* control) {
  // A null control clears the focus. A control that cannot take the focus is ignored, and the
  // focus stays where it was.
  if (control && !control->CanTakeFocus()) return;
  focus_ = control;
  Changed();
}

void Window::DropFocusIfUnfit() {
  if (!focus_ || focus_->CanTakeFocus()) return;
  focus_ = nullptr;
  Changed();
}

std::vector<Control*> Window::OptionGroup(const Control& option) const {
  std::vector<Control*> group;
  for (Control* control : TabOrder()) {
    if (control->kind() == Kind::OptionButton && control->container_ == option.container_) {
      group.push_back(control);
    }
  }
  return group;
}

// The group's stop is its selected focusable member, else its first focusable member in tab order,
// else null.
Control* Window::GroupStop(const Control& option) const {
  Control* first = nullptr;
  for (Control* member : OptionGroup(option)) {
    if (!member->CanTakeFocus()) continue;
    if (member->selected()) return member;
    if (!first) first = member;
  }
  return first;
}

bool Window::IsTabStop(const Control& control) const {
  if (!control.CanTakeFocus()) return false;
  // Only one option button per group is a tab stop, so Tab passes over the rest of the group.
  return control.kind() != Kind::OptionButton || GroupStop(control) == &control;
}

void Window::MoveFocus(int step) {
  const std::vector<Control*> order = TabOrder();
  const int n = static_cast<int>(order.size());
  const auto at = std::find(order.begin(), order.end(), focus_);
  // From no focus, Tab starts at the first control and Shift+Tab at the last.
  const int from = at == order.end() ? (step > 0 ? -1 : n) : static_cast<int>(at - order.begin());
  for (int i = 1; i <= n; ++i) {
    // Steps wrap both ways: with four controls, starting at index 0 with step -1, (-1 % 4 + 4) % 4
    // gives 3. An empty order runs no iteration, and when no control is a tab stop the focus is
    // left as it is.
    Control* next = order[static_cast<std::size_t>(((from + step * i) % n + n) % n)];
    if (IsTabStop(*next)) {
      SetFocus(next);
      return;
    }
  }
}

namespace {

constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

// The step of an arrow key within a group; 0 for any other key.
int ArrowStep(int keyCode) {
  switch (keyCode) {
    case kKeyLeft:
    case kKeyUp:
      return -1;
    case kKeyRight:
    case kKeyDown:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

bool Window::PressArrow(int keyCode) {
  const int step = ArrowStep(keyCode);
  // The return value tells whether the key was handled. With no focus, or with the focus on a push
  // button, the arrow is swallowed; any other kind except an option button lets it pass.
  if (step == 0) return false;
  if (!focus_ || focus_->kind() == Kind::PushButton) return true;
  if (focus_->kind() != Kind::OptionButton) return false;
  std::vector<Control*> choices = OptionGroup(*focus_);
  std::erase_if(choices, [](const Control* c) { return !c->CanTakeFocus(); });
  const auto at = std::find(choices.begin(), choices.end(), focus_);
  if (at == choices.end()) return true;
  const int n = static_cast<int>(choices.size());
  Control* next = choices[static_cast<std::size_t>(((at - choices.begin() + step) % n + n) % n)];
  // The step wraps around the focusable options. Moving both focuses and clicks the next option,
  // which selects it; a sole option that is already selected is left alone.
  if (next == focus_ && next->selected()) return true;
  next->SetFocus();
  next->Click();
  return true;
}

bool Window::PressAccessKey(char letter) {
  std::vector<Control*> matches;
  for (const auto& control : controls_) {
    const Kind kind = control->kind();
    if ((kind == Kind::PushButton || kind == Kind::OptionButton) &&
        AccessKey(control->text()) == letter && control->enabled() && control->IsShown()) {
      matches.push_back(control.get());
    }
  }
  if (matches.empty()) return false;
  // A single match is pressed at once. An option button is focused first; a push button is clicked
  // without moving the focus.
  if (matches.size() == 1) {
    Control& only = *matches.front();
    if (only.kind() == Kind::OptionButton) only.SetFocus();
    only.Click();
    return true;
  }
  // A shared key only moves the focus, so that the person sees which control it reached
  // before pressing it.
  const auto byTabIndex = [](const Control* a, const Control* b) {
    return a->def().tabIndex < b->def().tabIndex;
  };
  std::stable_sort(matches.begin(), matches.end(), byTabIndex);
  // The cycle follows tab index: from a focused match it goes to the next match, and from any
  // other focus to the first match with a higher tab index. With no focus it starts at the first
  // match, and past the end it wraps to the first. With matches at 2, 5 and 8 and the focus at 6,
  // the focus goes to 8.
  auto next = std::find(matches.begin(), matches.end(), focus_);
  if (next != matches.end()) {
    ++next;
  } else if (focus_) {
    next = std::upper_bound(matches.begin(), matches.end(), focus_, byTabIndex);
  } else {
    next = matches.begin();
  }
  SetFocus(next == matches.end() ? matches.front() : *next);
  return true;
}

void Window::KeyDown(int keyCode) {
  if (onKeyDown) onKeyDown(keyCode);
}

void Window::PressEnter() {
  if (focus_ && focus_->kind() == Kind::PushButton) {
    focus_->Click();
  } else if (Control* button = DefaultButton()) {
    button->Click();  // does nothing while it is disabled
  }
}

Control* Window::DefaultButton() const {
  for (const auto& control : controls_) {
    if (control->def().isDefault) return control.get();
  }
  return nullptr;
}

void Window::RequestClose() {
  // With no handler the window closes; a handler that returns false keeps it open.
  if (onCloseRequest && !onCloseRequest()) return;
  Close();
}

void Window::AttachPeer(std::unique_ptr<Peer> peer) { peer_ = std::move(peer); }

namespace {
std::vector<std::pair<std::string, std::string_view>>& Resources() {
  // A function-local static is built on first use, so it is ready whatever the order of static
  // initialization.
  static std::vector<std::pair<std::string, std::string_view>> resources;
  return resources;
}
}  // namespace

void RegisterResource(std::string name, std::string_view bytes) {
  // Only the view is stored, so the bytes must outlive every lookup. With duplicate names,
  // ResourceBytes returns the first one registered.
  Resources().emplace_back(std::move(name), bytes);
}

std::string_view ResourceBytes(std::string_view name) {
  for (const auto& [key, bytes] : Resources()) {
    if (key == name) return bytes;
  }
  return {};
}

int ShowMessage(Backend& backend, const std::string& text, const std::string& title,
                unsigned flags) {
  // The message is journaled before the backend shows it, and the backend's result is returned
  // unchanged.
  journal::MsgBox(title, flags, text);
  return backend.MessageBoxA(text, title, flags);
}

}  // namespace platform::ui
