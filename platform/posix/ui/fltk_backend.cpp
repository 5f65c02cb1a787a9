// The FLTK window backend: hosts of shown windows, key preview and the event loop.
#include "fltk_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fltk_keys.h"
#include "fltk_look.h"
#include "fltk_message_box.h"
#include "fltk_peers.h"
#include "platform/error.h"
#include "platform/process.h"
#include "platform/ui_resources.h"
#include "shown_windows.h"

namespace platform::posix {

namespace {

// The window waits for its model: the close box asks, Escape does nothing.
class HostWindow : public Fl_Double_Window {
 public:
  HostWindow(int w, int h) : Fl_Double_Window(w, h) { end(); }
};

// A busy X server can refuse a connection for a moment (its queue of waiting connections is
// full), so a failed attempt is repeated for about a second before the display counts as absent.
bool OpenDisplay() {
  if (fl_display) return true;
  if (!std::getenv("DISPLAY")) return false;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) {
      fl_open_display(display);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::unique_ptr<Fl_PNG_Image> DecodePng(const std::string& name) {
  const std::string_view bytes = ui::ResourceBytes(name);
  if (bytes.empty()) return nullptr;
  auto image = std::make_unique<Fl_PNG_Image>(name.c_str(),
                                              reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
  if (image->w() <= 0 || image->h() <= 0) return nullptr;
  return image;
}

}  // namespace

// Holds FLTK's keyboard focus while no control of the model has it. Left to itself, FLTK would
// hand the focus of a disabled or hidden control to the next one it finds, a push button such
// as Help, which Enter would then press. It takes the focus only when the model has none.
class FocusSink : public Fl_Widget {
 public:
  FocusSink() : Fl_Widget(0, 0, 0, 0) {}
  void draw() override {}
  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
        return wanted ? 1 : 0;
      case FL_UNFOCUS:
        return 1;
      case FL_KEYBOARD:  // no control to move on from: the arrows stay here
        return IsArrowKey(Fl::event_key()) ? 1 : 0;
      default:
        return 0;
    }
  }
  bool wanted = false;

 private:
  static bool IsArrowKey(int key) {
    return key == FL_Left || key == FL_Right || key == FL_Up || key == FL_Down;
  }
};

// One shown window: its FLTK window and the peers of its controls.
struct Host {
  ui::Window* model = nullptr;
  bool retired = false;
  FocusSink* focusSink = nullptr;  // a child of the window
  std::vector<std::unique_ptr<Fl_PNG_Image>> icons;
  // Declared before the window so that they outlive its widgets (a text display keeps its
  // buffers until it is deleted).
  std::vector<std::unique_ptr<ControlPeer>> peers;
  std::unique_ptr<HostWindow> window;

  ControlPeer* PeerOf(const ui::Control& control) const {
    for (const auto& peer : peers) {
      if (&peer->control() == &control) return peer.get();
    }
    return nullptr;
  }
  ControlPeer* PeerOf(const Fl_Widget* widget) const {
    for (const auto& peer : peers) {
      if (peer->widget() == widget) return peer.get();
    }
    return nullptr;
  }
};

class FltkBackend::Impl : public InputSink, public Placer {
 public:
  explicit Impl(int firstShowCommand)
      : previousDispatch_(Fl::event_dispatch()),
        previousCurrent_(current_),
        firstShowCommand_(firstShowCommand) {
    current_ = this;
    Fl::event_dispatch(&Impl::Dispatch);
    Fl::background(212, 208, 200);  // the button face of the classic Windows scheme
    Fl::scrollbar_size(16);
    StartLoadingWindowFonts();  // while the program opens the display and loads its form
  }

  ~Impl() override {
    while (!shown_.empty()) Retire(*shown_.hosts().front());
    shown_.DestroyRetired();
    current_ = previousCurrent_;
    Fl::event_dispatch(previousDispatch_);
  }

  void Deliver(const std::function<void()>& input) override { shown_.Deliver(input); }

  // The fit rule at the 96 DPI of FLTK's windows; widgets sit in window coordinates, so the
  // place is offset by the container's origin.
  void Fit(ControlPeer& peer) override {
    const ui::Control& control = peer.control();
    if (!ui::FitsToCaption(control.kind())) return;
    Host* host = HostOf(control.window());
    if (!host) return;
    const ui::PixelBox box = ui::FittedPlace(
        control, ui::kBaseDpi,
        [&peer](const ui::Control&, int wrapWidth) { return peer.MeasureCaption(wrapWidth); });
    int originX = 0, originY = 0;
    if (const ControlPeer* container =
            control.container() ? host->PeerOf(*control.container()) : nullptr) {
      originX = container->widget()->x();
      originY = container->widget()->y();
    }
    peer.widget()->resize(originX + box.left, originY + box.top, box.width, box.height);
  }

  int MessageBox(const std::string& text, const std::string& title, unsigned flags) {
    if (!OpenDisplay()) {
      std::cerr << title << ": " << text << "\n";
      return CautiousAnswer(flags);
    }
    PutOwnerFirst();
    return RunMessageBox(text, title, flags);
  }

  void ProcessPendingEvents() {
    Fl::wait(0.05);
    AfterEvents();
  }

  // A loop that calls this after each small step (a copy of many small files) would spend more
  // time looking for events than on its work: look at most once per kNoWaitLookInterval, which
  // no person can tell from at once.
  void ProcessPendingEventsNoWait() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastNoWaitLook_ < kNoWaitLookInterval) return;
    lastNoWaitLook_ = now;
    Fl::check();
    AfterEvents();
  }

  void Run() {
    AfterEvents();
    while (!shown_.empty()) {
      Fl::wait();
      AfterEvents();
    }
  }

  void Show(ui::Window& model);

  void Close(ui::Window& model) {
    if (Host* host = HostOf(model)) Retire(*host);
  }

  // Detaches the model and hides the window; the FLTK objects go later, outside any callback.
  // The window link's destructor comes here too, with the model's link already dying.
  void Retire(Host& host, bool linkDying = false) {
    if (shown_.Retire(host, linkDying)) host.window->hide();
  }

  void SyncWindow(Host& host) {
    ui::Window& model = *host.model;
    if (!host.window->label() || model.caption() != host.window->label()) {
      host.window->copy_label(model.caption().c_str());
    }
    if (!host.window->shown()) return;
    Fl_Widget* target = host.focusSink;
    if (model.focus()) {
      const ControlPeer* peer = host.PeerOf(*model.focus());
      if (!peer) return;
      target = peer->widget();
      if (!target->visible_r() || !target->active_r()) return;
    }
    host.focusSink->wanted = target == host.focusSink;
    if (Fl::focus() != target) target->take_focus();
  }

  Host* HostOf(const ui::Window& model) const { return shown_.Find(model); }
  Host* HostOf(const ui::Control& control) const { return shown_.Find(control); }

 private:
  class ControlLink : public ui::Peer {
   public:
    explicit ControlLink(ControlPeer& peer) : peer_(peer) {}
    void Sync() override { peer_.Sync(); }

   private:
    ControlPeer& peer_;
  };

  void CreatePeers(Host& host);
  void ApplyIcon(Host& host);
  void PlaceAndShow(Host& host);

  void AfterEvents() { shown_.AfterEvents(); }

  // A box belongs to the shown window the person works in, as the platform's boxes do: FLTK
  // makes a modal window transient for its first window, so the owner goes first.
  void PutOwnerFirst() {
    for (const auto& host : shown_.hosts()) {
      if (host->window->shown() && host->window->visible()) {
        Fl::first_window(host->window.get());
        return;
      }
    }
  }

  static int Dispatch(int event, Fl_Window* window) {
    Impl* self = current_;
    if (self && event == FL_KEYBOARD && (!Fl::modal() || Fl::modal() == window)) {
      for (const auto& host : self->shown_.hosts()) {
        if (host->window.get() == window && self->PreviewKey(*host)) return 1;
      }
    }
    const int handled = Fl::handle_(event, window);
    if (self && (event == FL_PUSH || event == FL_KEYBOARD || event == FL_FOCUS)) {
      self->FollowFocus();
    }
    return handled;
  }

  // Key preview. Returns true when the window used the key (Tab, Enter, the arrows of an option
  // group, Alt with an access key); every key reaches KeyDown first either way.
  bool PreviewKey(Host& host) {
    ui::Window& model = *host.model;
    const int key = Fl::event_key();
    const int state = Fl::event_state();
    const int code = VirtualKeyCode(key);
    if (code != 0) Deliver([&model, code] { model.KeyDown(code); });
    if (host.retired) return true;  // the handler closed the window
    if (key == FL_Tab && !(state & (FL_CTRL | FL_ALT | FL_META))) {
      const int step = (state & FL_SHIFT) ? -1 : 1;
      Deliver([&model, step] { model.MoveFocus(step); });
      return true;
    }
    if (key == FL_Enter || key == FL_KP_Enter) {
      Deliver([&model] { model.PressEnter(); });  // the model knows which button takes it
      return true;
    }
    if (!(state & (FL_CTRL | FL_ALT | FL_META))) {
      bool used = false;  // FLTK would move the focus by its own rules with an unused arrow
      Deliver([&] { used = model.PressArrow(code); });
      if (used) return true;
    }
    if ((state & FL_ALT) && code != 0) {
      bool pressed = false;
      Deliver([&] { pressed = model.PressAccessKey(static_cast<char>(code)); });
      return pressed;
    }
    return false;
  }

  // A click into a control moves FLTK's focus; the model follows, so Tab goes on from there.
  void FollowFocus() {
    for (const auto& host : shown_.hosts()) {
      const ControlPeer* peer = host->PeerOf(Fl::focus());
      if (!peer || host->retired || host->model->focus() == &peer->control()) continue;
      ui::Control* control = &peer->control();
      Deliver([control] { control->SetFocus(); });
      return;
    }
  }

  static inline Impl* current_ = nullptr;

  Fl_Event_Dispatch previousDispatch_;
  Impl* previousCurrent_;
  ui::ShownWindows<Host> shown_;
  static constexpr std::chrono::milliseconds kNoWaitLookInterval{10};
  std::chrono::steady_clock::time_point lastNoWaitLook_;  // the epoch: the first call looks
  std::optional<int> firstShowCommand_;                   // taken by the first window shown
};

void FltkBackend::Impl::Show(ui::Window& model) {
  if (HostOf(model)) return;
  if (!OpenDisplay()) {
    const char* display = std::getenv("DISPLAY");
    throw Error("Open the display", display ? display : "DISPLAY is not set", kErrorNotReady);
  }
  RegisterWindowFonts();
  auto owned = std::make_unique<Host>();
  Host& host = *owned;
  host.model = &model;
  Fl_Group::current(nullptr);
  host.window = std::make_unique<HostWindow>(TwipsToPixels(model.def().clientWidth),
                                             TwipsToPixels(model.def().clientHeight));
  host.window->color(ToFltkColor(ui::kColorWindowDefault));
  host.focusSink = new FocusSink;
  host.window->add(host.focusSink);
  shown_.Add(std::move(owned));

  CreatePeers(host);
  for (const auto& peer : host.peers) {
    peer->control().AttachPeer(std::make_unique<ControlLink>(*peer));
  }
  model.AttachPeer(std::make_unique<ui::WindowLink<Impl, Host>>(*this, host));
  ApplyIcon(host);
  host.window->callback(
      [](Fl_Widget*, void* data) {
        // Escape also calls a window's callback in FLTK; only the close box asks to close.
        if (Fl::event() != FL_CLOSE) return;
        auto* link = static_cast<Host*>(data);
        ui::Window* window = link->model;
        current_->Deliver([window] { window->RequestClose(); });
      },
      &host);
  SyncWindow(host);
  PlaceAndShow(host);
  SyncWindow(host);  // the focus can be given once the window is shown
}

void FltkBackend::Impl::CreatePeers(Host& host) {
  const auto& controls = host.model->controls();
  const ui::Font& windowFont = host.model->def().font;
  // Containers first, whatever the order of the layout table.
  std::function<ControlPeer&(ui::Control&)> ensure = [&](ui::Control& control) -> ControlPeer& {
    if (ControlPeer* existing = host.PeerOf(control)) return *existing;
    PeerPlace place{host.window.get(), 0, 0, &windowFont, this};
    if (ui::Control* container = control.container()) {
      ControlPeer& parent = ensure(*container);
      if (parent.group()) place.parent = parent.group();
      place.originX = parent.widget()->x();
      place.originY = parent.widget()->y();
    }
    host.peers.push_back(CreatePeer(control, place, *this));
    return *host.peers.back();
  };
  for (const auto& control : controls) ensure(*control);
  for (const auto& peer : host.peers) Fit(*peer);
}

void FltkBackend::Impl::ApplyIcon(Host& host) {
  const std::string& name = host.model->def().iconResource;
  if (name.empty()) return;
  for (const std::string& variant : {name, name + "-16"}) {
    if (auto image = DecodePng(variant)) host.icons.push_back(std::move(image));
  }
  if (host.icons.empty()) return;
  std::vector<const Fl_RGB_Image*> images;
  for (const auto& image : host.icons) images.push_back(image.get());
  host.window->icons(images.data(), static_cast<int>(images.size()));
}

void FltkBackend::Impl::PlaceAndShow(Host& host) {
  HostWindow& window = *host.window;
  window.size_range(window.w(), window.h(), window.w(), window.h());  // not resizable
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh, 0);
  window.position(sx + (sw - window.w()) / 2, sy + (sh - window.h()) / 2);

  const int showCommand = firstShowCommand_.value_or(kSwShowNormal);
  firstShowCommand_.reset();
  if (showCommand == kSwHide) return;  // the window exists but is never mapped
  if (showCommand == kSwShowMinimized) {
    window.iconize();
  } else {
    window.show();
  }
}

FltkBackend::FltkBackend(int firstShowCommand) : impl_(std::make_unique<Impl>(firstShowCommand)) {}
FltkBackend::~FltkBackend() = default;

int FltkBackend::MessageBoxA(const std::string& text, const std::string& title, unsigned flags) {
  return impl_->MessageBox(text, title, flags);
}

void FltkBackend::ProcessPendingEvents() { impl_->ProcessPendingEvents(); }
void FltkBackend::StartPreparing() { StartLoadingWindowFonts(); }
void FltkBackend::ProcessPendingEventsNoWait() { impl_->ProcessPendingEventsNoWait(); }
void FltkBackend::ShowWindow(ui::Window& window) { impl_->Show(window); }
void FltkBackend::CloseWindow(ui::Window& window) { impl_->Close(window); }
void FltkBackend::Run() { impl_->Run(); }

Fl_Window* FltkBackend::FlWindowOf(const ui::Window& window) const {
  const Host* host = impl_->HostOf(window);
  return host ? host->window.get() : nullptr;
}

Fl_Widget* FltkBackend::WidgetOf(const ui::Control& control) const {
  const Host* host = impl_->HostOf(control);
  const ControlPeer* peer = host ? host->PeerOf(control) : nullptr;
  return peer ? peer->widget() : nullptr;
}

}  // namespace platform::posix
