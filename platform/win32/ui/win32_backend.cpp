// The native window backend: hosts of shown windows, key preview, the message loop and the
// system's message boxes.
#include "win32_backend.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/ui_layout.h"
#include "shown_windows.h"
#include "win32_images.h"
#include "win32_look.h"
#include "win32_peers.h"

namespace platform::win32 {

namespace {

constexpr char kWindowClass[] = "ZenloWindow";
// A fixed dialog frame with the system menu and the close box, no minimise or maximise box.
constexpr ::DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr ::DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
// Event processing waits this long at most for a message, so polling loops cost no CPU.
constexpr ::DWORD kWaitMilliseconds = 50;
// Sent by Windows 8.1 and later when the window moves to a monitor of another DPI (a value the
// headers declare only for newer targets than ours).
constexpr UINT kWmDpiChanged = 0x02E0;

std::string WindowText(HWND handle) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(handle)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(handle, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool CanTakeFocus(HWND handle) {
  return handle && IsWindowVisible(handle) && IsWindowEnabled(handle);
}

}  // namespace

// One shown window: its native window and the peers of its controls.
struct Host {
  Win32Backend::Impl* impl = nullptr;
  ui::Window* model = nullptr;
  bool retired = false;
  HWND window = nullptr;
  int dpi = 0;  // 0 until the window is laid out
  std::vector<HICON> icons;
  std::vector<std::unique_ptr<ControlPeer>> peers;

  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  // The window goes first, with every control in it; the peers then only free their own data.
  ~Host() {
    retired = true;
    if (window) DestroyWindow(window);
    for (HICON icon : icons) DestroyIcon(icon);
  }

  ControlPeer* PeerOf(const ui::Control& control) const {
    for (const auto& peer : peers) {
      if (&peer->control() == &control) return peer.get();
    }
    return nullptr;
  }
  ControlPeer* PeerOf(HWND handle) const {
    if (!handle) return nullptr;
    for (const auto& peer : peers) {
      if (peer->handle() == handle) return peer.get();
    }
    return nullptr;
  }
};

class Win32Backend::Impl : public InputSink, public Placer {
 public:
  explicit Impl(int firstShowCommand) : firstShowCommand_(firstShowCommand) {}

  ~Impl() override {
    while (!shown_.empty()) Retire(*shown_.hosts().front());
    shown_.DestroyRetired();
  }

  void Deliver(const std::function<void()>& input) override { shown_.Deliver(input); }

  // The fit rule at the window's DPI, once the window is laid out.
  void Fit(ControlPeer& peer) override {
    Host* host = HostOfHandle(peer.handle());
    if (host && host->dpi) peer.Place(ui::FittedPlace(peer.control(), host->dpi, Measure(peer)));
  }

  int MessageBox(const std::string& text, const std::string& title, unsigned flags) {
    const int answer =
        ::MessageBoxA(ActiveWindow(), text.c_str(), title.c_str(), NativeMessageBoxFlags(flags));
    if (answer == 0) return (flags & 0x0Fu) == ui::kMbYesNo ? ui::kIdNo : ui::kIdOk;
    return ModelAnswer(answer);
  }

  void ProcessPendingEvents(bool wait) {
    MSG message;
    if (wait && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      MsgWaitForMultipleObjectsEx(0, nullptr, kWaitMilliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
        break;
      }
      Handle(message);
    }
    AfterEvents();
  }

  void Run() {
    AfterEvents();
    MSG message;
    while (!shown_.empty() && GetMessageA(&message, nullptr, 0, 0) > 0) {
      Handle(message);
      AfterEvents();
    }
  }

  void Show(ui::Window& model);

  void Close(ui::Window& model) {
    if (Host* host = HostOf(model)) Retire(*host);
  }

  // Detaches the model and hides the window; the native window goes later, outside any
  // window procedure. The window link's destructor comes here too, with the model's link
  // already dying.
  void Retire(Host& host, bool linkDying = false) {
    if (shown_.Retire(host, linkDying)) ::ShowWindow(host.window, SW_HIDE);
  }

  void SyncWindow(Host& host) {
    ui::Window& model = *host.model;
    if (WindowText(host.window) != model.caption()) {
      SetWindowTextA(host.window, model.caption().c_str());
    }
    SyncFocus(host);
    SyncDefaultButton(host);
  }

  // A control that lost the focus by being disabled or hidden leaves it with the window, so
  // that the keyboard still reaches the window's rules.
  void KeepFocus(Host& host) {
    if (GetActiveWindow() == host.window && !GetFocus()) SetFocus(host.window);
  }

  Host* HostOf(const ui::Window& model) const { return shown_.Find(model); }
  Host* HostOf(const ui::Control& control) const { return shown_.Find(control); }

  static LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  class ControlLink : public ui::Peer {
   public:
    ControlLink(Impl& impl, Host& host, ControlPeer& peer)
        : impl_(impl), host_(host), peer_(peer) {}
    void Sync() override {
      peer_.Sync();
      impl_.KeepFocus(host_);
    }

   private:
    Impl& impl_;
    Host& host_;
    ControlPeer& peer_;
  };

  void RegisterClasses();
  void LoadRichEdit(const ui::Window& model);
  void CreatePeers(Host& host);
  void ApplyIcon(Host& host);
  void SizeToDpi(Host& host);
  void LayOut(Host& host);
  void DpiChanged(Host& host, int dpi, const RECT& suggested);
  void PlaceAndShow(Host& host);
  bool HandleMessage(Host& host, HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT& result);

  void Handle(const MSG& message) {
    if (PreviewKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    FollowFocus();
  }

  void AfterEvents() { shown_.AfterEvents(); }

  // The window that owns message boxes: the shown window the person works in.
  HWND ActiveWindow() const {
    for (const auto& host : shown_.hosts()) {
      if (IsWindowVisible(host->window)) return host->window;
    }
    return nullptr;
  }

  Host* HostOfHandle(HWND handle) const {
    const HWND root = handle ? GetAncestor(handle, GA_ROOT) : nullptr;
    for (const auto& host : shown_.hosts()) {
      if (host->window == root) return host.get();
    }
    return nullptr;
  }

  // Key preview. Returns true when the window used the key (Tab, Enter, the arrows of an option
  // group, Alt with an access key); every key reaches KeyDown first either way. The system's
  // dialog keys (IsDialogMessage) stay out: the model's rules are the window's.
  bool PreviewKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    Host* host = HostOfHandle(message.hwnd);
    if (!host) return false;
    ui::Window& model = *host->model;
    const int key = static_cast<int>(message.wParam);
    Deliver([&model, key] { model.KeyDown(key); });
    if (host->retired) return true;  // the handler closed the window
    const ControlPeer* focused = host->PeerOf(GetFocus());
    if (focused && focused->WantsKey(message.wParam)) return false;
    // Without a focused control every key arrives as a system key; the Alt bit tells them apart.
    const bool alt = (HIWORD(message.lParam) & KF_ALTDOWN) != 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (key == VK_TAB && !alt && !ctrl) {
      const int step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
      Deliver([&model, step] { model.MoveFocus(step); });
      return true;
    }
    if (key == VK_RETURN && !alt) {
      Deliver([&model] { model.PressEnter(); });
      return true;
    }
    if (!alt && !ctrl) {
      bool used = false;
      Deliver([&model, &used, key] { used = model.PressArrow(key); });
      if (used) return true;
    }
    const bool letterOrDigit = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    if (!alt || ctrl || !letterOrDigit) return false;
    bool pressed = false;
    Deliver([&model, &pressed, key] { pressed = model.PressAccessKey(static_cast<char>(key)); });
    // The system's own keyboard state must learn of the key, or releasing Alt would open the
    // window menu as if Alt had been pressed alone.
    if (pressed && !host->retired) {
      DefWindowProcA(host->window, message.message, message.wParam, message.lParam);
    }
    return pressed;
  }

  // A click into a control moves the native focus; the model follows, so Tab goes on from
  // there.
  void FollowFocus() {
    const HWND focus = GetFocus();
    for (const auto& host : shown_.hosts()) {
      const ControlPeer* peer = host->PeerOf(focus);
      if (!peer || host->model->focus() == &peer->control()) continue;
      ui::Control* control = &peer->control();
      Deliver([control] { control->SetFocus(); });
      return;
    }
  }

  void SyncFocus(Host& host) {
    if (GetActiveWindow() != host.window) return;  // WM_ACTIVATE gives it when it comes back
    const ui::Control* focus = host.model->focus();
    const ControlPeer* peer = focus ? host.PeerOf(*focus) : nullptr;
    if (peer && CanTakeFocus(peer->handle())) {
      if (GetFocus() != peer->handle()) {
        givingFocus_ = true;
        SetFocus(peer->handle());
        givingFocus_ = false;
      }
    } else {
      KeepFocus(host);
    }
  }

  // As in the system's dialogs, a focused push button wears the default button's border;
  // with the focus anywhere else the default button does.
  void SyncDefaultButton(Host& host) {
    const ui::Control* focus = host.model->focus();
    const ControlPeer* focusedPeer = focus ? host.PeerOf(*focus) : nullptr;
    const bool onButton = focus && focus->kind() == ui::Kind::PushButton && focusedPeer &&
                          CanTakeFocus(focusedPeer->handle());
    for (const auto& peer : host.peers) {
      const ui::Control& control = peer->control();
      if (control.kind() != ui::Kind::PushButton) continue;
      peer->ShowAsDefault(onButton ? &control == focus : control.def().isDefault);
    }
  }

  // The fit rule measures only the control it places.
  static ui::MeasureCaption Measure(const ControlPeer& peer) {
    return [&peer](const ui::Control&, int wrapWidth) { return peer.MeasureCaption(wrapWidth); };
  }

  std::optional<int> firstShowCommand_;  // taken by the first window shown
  bool givingFocus_ = false;             // while the model's focus is handed to a control
  // Declared before the hosts: fonts, brushes and the libraries outlive every window.
  Look look_;
  std::unique_ptr<SystemLibrary> richEdit_;
  ui::ShownWindows<Host> shown_;
};

LRESULT CALLBACK Win32Backend::Impl::WindowProc(HWND handle, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  auto* host = reinterpret_cast<Host*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
  LRESULT result = 0;
  if (host && !host->retired &&
      host->impl->HandleMessage(*host, handle, message, wParam, lParam, result)) {
    return result;
  }
  return DefWindowProcA(handle, message, wParam, lParam);
}

bool Win32Backend::Impl::HandleMessage(Host& host, HWND handle, UINT message, WPARAM wParam,
                                       LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (ControlPeer* peer = host.PeerOf(reinterpret_cast<HWND>(lParam))) {
        // An option button reports a click when it gets the focus from the keyboard; the focus
        // that the model gives selects nothing, since the model decides what is selected.
        const bool focusClick = givingFocus_ && HIWORD(wParam) == BN_CLICKED &&
                                peer->control().kind() == ui::Kind::OptionButton;
        if (!focusClick) peer->Notify(HIWORD(wParam));
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (ControlPeer* peer = host.PeerOf(reinterpret_cast<HWND>(lParam))) {
        if (HBRUSH brush = peer->Colors(reinterpret_cast<HDC>(wParam))) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (ControlPeer* peer = host.PeerOf(item.hwndItem)) {
        peer->Draw(item);
        result = TRUE;
        return true;
      }
      return false;
    }
    case WM_ERASEBKGND:
      // A frame paints its whole area in WM_PAINT.
      if (handle != host.window) {
        result = 1;
        return true;
      }
      return false;
    case WM_PAINT:
      if (ControlPeer* peer = host.PeerOf(handle)) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(handle, &paint);
        peer->Paint(dc);
        EndPaint(handle, &paint);
        return true;
      }
      return false;
    case WM_CLOSE:
      if (handle != host.window) return false;
      Deliver([model = host.model] { model->RequestClose(); });
      return true;
    case WM_ACTIVATE:
      if (handle != host.window || LOWORD(wParam) == WA_INACTIVE || HIWORD(wParam)) return false;
      SyncFocus(host);
      return true;
    case kWmDpiChanged:
      if (handle != host.window) return false;
      DpiChanged(host, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return true;
    default:
      return false;
  }
}

void Win32Backend::Impl::RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Impl::WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  for (const char* name : {kWindowClass, kFrameClass}) {
    windowClass.lpszClassName = name;
    if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw Error("Register the window class", name, GetLastError());
    }
  }
  registered = true;
}

// The rich-edit control comes from the system folder's library, never from a copy elsewhere.
void Win32Backend::Impl::LoadRichEdit(const ui::Window& model) {
  if (richEdit_) return;
  const auto& controls = model.controls();
  if (std::none_of(controls.begin(), controls.end(),
                   [](const auto& c) { return c->kind() == ui::Kind::RichText; })) {
    return;
  }
  richEdit_ = std::make_unique<SystemLibrary>("riched20.dll");
  if (!*richEdit_) throw Error("Load the rich-text control", "riched20.dll", GetLastError());
}

void Win32Backend::Impl::Show(ui::Window& model) {
  if (HostOf(model)) return;
  RegisterClasses();
  LoadRichEdit(model);
  auto owned = std::make_unique<Host>();
  Host& host = *owned;
  host.impl = this;
  host.model = &model;
  host.window = CreateWindowExA(kWindowExStyle, kWindowClass, model.caption().c_str(), kWindowStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!host.window) throw Error("Create the window", model.caption(), GetLastError());
  SetWindowLongPtrA(host.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
  CreatePeers(host);
  shown_.Add(std::move(owned));
  // The window's own DPI is known once it exists: that of the monitor it was created on.
  host.dpi = WindowDpi(host.window);
  SizeToDpi(host);
  LayOut(host);

  for (const auto& peer : host.peers) {
    peer->control().AttachPeer(std::make_unique<ControlLink>(*this, host, *peer));
  }
  model.AttachPeer(std::make_unique<ui::WindowLink<Impl, Host>>(*this, host));
  ApplyIcon(host);
  SyncWindow(host);
  PlaceAndShow(host);
  SyncWindow(host);  // the focus can be given once the window is shown
}

void Win32Backend::Impl::CreatePeers(Host& host) {
  PeerKit kit{look_, *this, *this, host.model->def().font};
  // Containers first, whatever the order of the layout table.
  std::function<ControlPeer&(ui::Control&)> ensure = [&](ui::Control& control) -> ControlPeer& {
    if (ControlPeer* existing = host.PeerOf(control)) return *existing;
    HWND parent = host.window;
    if (ui::Control* container = control.container()) parent = ensure(*container).handle();
    host.peers.push_back(CreatePeer(control, parent, kit));
    ControlPeer& peer = *host.peers.back();
    if (control.kind() == ui::Kind::Frame) {
      SetWindowLongPtrA(peer.handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
    }
    return peer;
  };
  for (const auto& control : host.model->controls()) ensure(*control);
}

// A window that names an icon shows the program's own, at the sizes the system asks for at
// the window's DPI; the icons of an earlier DPI go once the new ones are set.
void Win32Backend::Impl::ApplyIcon(Host& host) {
  if (host.model->def().iconResource.empty()) return;
  std::vector<HICON> previous = std::move(host.icons);
  host.icons.clear();
  const std::pair<int, WPARAM> sizes[] = {{SM_CXICON, ICON_BIG}, {SM_CXSMICON, ICON_SMALL}};
  for (const auto& [metric, kind] : sizes) {
    if (HICON icon = ProgramIcon(SystemMetricAtDpi(metric, host.dpi))) {
      host.icons.push_back(icon);
      SendMessageA(host.window, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    }
  }
  for (HICON icon : previous) DestroyIcon(icon);
}

// The client area is the layout table's size at the window's DPI.
void Win32Backend::Impl::SizeToDpi(Host& host) {
  const ui::WindowDef& def = host.model->def();
  RECT frame{0, 0, ui::TwipsToPixels(def.clientWidth, host.dpi),
             ui::TwipsToPixels(def.clientHeight, host.dpi)};
  AdjustFrameAtDpi(frame, kWindowStyle, kWindowExStyle, host.dpi);
  SetWindowPos(host.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fonts first, as the fit rule measures with them; containers were created before their
// controls, so they are placed first too.
void Win32Backend::Impl::LayOut(Host& host) {
  for (const auto& peer : host.peers) peer->ApplyDpi(host.dpi);
  for (const auto& peer : host.peers) {
    peer->Place(ui::FittedPlace(peer->control(), host.dpi, Measure(*peer)));
  }
}

// The window takes the rectangle the system suggests for the new DPI, and its controls, fonts,
// pictures and icons are laid out anew at that DPI.
void Win32Backend::Impl::DpiChanged(Host& host, int dpi, const RECT& suggested) {
  if (dpi <= 0 || dpi == host.dpi) return;
  host.dpi = dpi;
  SetWindowPos(host.window, nullptr, suggested.left, suggested.top,
               suggested.right - suggested.left, suggested.bottom - suggested.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut(host);
  ApplyIcon(host);
  RedrawWindow(host.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32Backend::Impl::PlaceAndShow(Host& host) {
  RECT window, work;
  GetWindowRect(host.window, &window);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int width = window.right - window.left, height = window.bottom - window.top;
  SetWindowPos(host.window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  const int showCommand = firstShowCommand_.value_or(kSwShowNormal);
  firstShowCommand_.reset();
  if (showCommand == kSwHide) return;  // the window exists but is never shown
  ::ShowWindow(host.window, showCommand == kSwShowMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
  UpdateWindow(host.window);
}

Win32Backend::Win32Backend(int firstShowCommand)
    : impl_(std::make_unique<Impl>(firstShowCommand)) {}
Win32Backend::~Win32Backend() = default;

int Win32Backend::MessageBoxA(const std::string& text, const std::string& title, unsigned flags) {
  return impl_->MessageBox(text, title, flags);
}

void Win32Backend::ProcessPendingEvents() { impl_->ProcessPendingEvents(/*wait=*/true); }
void Win32Backend::ProcessPendingEventsNoWait() { impl_->ProcessPendingEvents(/*wait=*/false); }
void Win32Backend::ShowWindow(ui::Window& window) { impl_->Show(window); }
void Win32Backend::CloseWindow(ui::Window& window) { impl_->Close(window); }
void Win32Backend::Run() { impl_->Run(); }

HWND Win32Backend::WindowHandle(const ui::Window& window) const {
  const Host* host = impl_->HostOf(window);
  return host ? host->window : nullptr;
}

HWND Win32Backend::ControlHandle(const ui::Control& control) const {
  const Host* host = impl_->HostOf(control);
  const ControlPeer* peer = host ? host->PeerOf(control) : nullptr;
  return peer ? peer->handle() : nullptr;
}

namespace {

struct Translation {
  unsigned model;
  UINT native;
};

constexpr Translation kButtonSets[] = {{ui::kMbOk, MB_OK}, {ui::kMbYesNo, MB_YESNO}};
constexpr Translation kIcons[] = {{ui::kMbIconHand, MB_ICONHAND},
                                  {ui::kMbIconQuestion, MB_ICONQUESTION},
                                  {ui::kMbIconExclamation, MB_ICONEXCLAMATION},
                                  {ui::kMbIconInformation, MB_ICONINFORMATION}};

UINT Translate(unsigned value, const Translation* begin, const Translation* end) {
  const auto it = std::find_if(begin, end, [&](const Translation& t) { return t.model == value; });
  return it == end ? 0 : it->native;
}

}  // namespace

UINT NativeMessageBoxFlags(unsigned flags) {
  return Translate(flags & 0x0Fu, std::begin(kButtonSets), std::end(kButtonSets)) |
         Translate(flags & 0xF0u, std::begin(kIcons), std::end(kIcons));
}

int ModelAnswer(int nativeAnswer) {
  switch (nativeAnswer) {
    case IDYES:
      return ui::kIdYes;
    case IDNO:
      return ui::kIdNo;
    case IDCANCEL:
      return ui::kIdCancel;
    default:
      return ui::kIdOk;
  }
}

}  // namespace platform::win32
