// The native controls that stand for the model's controls, one peer per control.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/ui.h"
#include "win32_images.h"
#include "win32_look.h"

namespace platform::win32 {

// Where a peer hands the user's input to the model. The backend runs it so that an exception
// raised by a handler never crosses a window procedure.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void Deliver(const std::function<void()>& input) = 0;
};

// What peers share while they are created: the screen's look, the picture decoder, the input.
struct PeerKit {
  Look& look;
  PngDecoder& pictures;
  InputSink& input;
  const ui::Font& windowFont;
};

// The window class of frames, registered by the backend: a container that paints its colour
// and border and passes its controls' notifications on as the top-level window does.
inline constexpr char kFrameClass[] = "ZenloFrame";

class ControlPeer {
 public:
  ControlPeer(ui::Control& control, HWND handle) : control_(control), handle_(handle) {}
  virtual ~ControlPeer() = default;
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;

  ui::Control& control() const { return control_; }
  HWND handle() const { return handle_; }

  // Mirrors the model's state on the screen.
  virtual void Sync() = 0;
  // A WM_COMMAND notification of the control (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE ...).
  virtual void Notify(WORD /*code*/) {}
  // WM_CTLCOLOR*: prepares the device context and returns the background brush, or nullptr
  // for the system's colours.
  virtual HBRUSH Colors(HDC /*dc*/) { return nullptr; }
  // WM_DRAWITEM of owner-drawn controls.
  virtual void Draw(const DRAWITEMSTRUCT& /*item*/) {}
  // Frames: erases the background and draws the border.
  virtual void Paint(HDC /*dc*/) {}
  // Whether the control wants this key for itself rather than the window's keyboard rules
  // (an open drop-down list takes Enter).
  virtual bool WantsKey(WPARAM /*key*/) const { return false; }
  // Push buttons: shows or drops the default button's heavy border.
  virtual void ShowAsDefault(bool /*isDefault*/) {}

 protected:
  // Visible and enabled, which every peer mirrors alike.
  void SyncState() const;

 private:
  ui::Control& control_;
  HWND handle_;
};

// Creates the native control of a model control inside `parent` (the window or the frame of
// its container), in its initial state.
std::unique_ptr<ControlPeer> CreatePeer(ui::Control& control, HWND parent, PeerKit& kit);

// The background colour a control's container shows: the frame's colour, else the window's.
COLORREF ContainerColor(const ui::Control& control);

}  // namespace platform::win32
