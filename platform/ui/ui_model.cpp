// The control model: state and events, the same for every backend.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/error.h"
#include "platform/ui.h"

namespace platform::ui {

namespace {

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
  window_.DropFocusIfUnfit();
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
  window_.DropFocusIfUnfit();
}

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
  if (onClick) onClick();
}

void Control::SetValue(int value) {
  value = std::clamp(value, 0, max_);
  if (value == value_) return;
  value_ = value;
  Changed();
}

void Control::SetMax(int max) {
  if (max == max_) return;
  max_ = max;
  value_ = std::min(value_, max_);
  Changed();
}

void Control::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  Changed();
}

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
  if (control && !control->CanTakeFocus()) return;
  focus_ = control;
  Changed();
}

void Window::DropFocusIfUnfit() {
  if (!focus_ || focus_->CanTakeFocus()) return;
  focus_ = nullptr;
  Changed();
}

void Window::MoveFocus(int step) {
  std::vector<Control*> stops;
  for (Control* control : TabOrder()) {
    if (control->CanTakeFocus()) {
      stops.push_back(control);
    }
  }
  if (stops.empty()) return;
  const int n = static_cast<int>(stops.size());
  const auto at = std::find(stops.begin(), stops.end(), focus_);
  const int from = at == stops.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - stops.begin());
  SetFocus(stops[static_cast<std::size_t>(((from + step) % n + n) % n)]);
}

bool Window::PressAccessKey(char letter) {
  for (const auto& control : controls_) {
    const Kind kind = control->kind();
    if ((kind != Kind::PushButton && kind != Kind::OptionButton) ||
        AccessKey(control->text()) != letter || !control->enabled() || !control->IsShown()) {
      continue;
    }
    if (kind == Kind::OptionButton) control->SetFocus();
    control->Click();
    return true;
  }
  return false;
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
  if (onCloseRequest && !onCloseRequest()) return;
  Close();
}

void Window::AttachPeer(std::unique_ptr<Peer> peer) { peer_ = std::move(peer); }

namespace {
std::vector<std::pair<std::string, std::string_view>>& Resources() {
  static std::vector<std::pair<std::string, std::string_view>> resources;
  return resources;
}
}  // namespace

void RegisterResource(std::string name, std::string_view bytes) {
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
  journal::MsgBox(title, flags, text);
  return backend.MessageBoxA(text, title, flags);
}

}  // namespace platform::ui
