// The native controls that stand for the model's controls, one peer per control.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "input_sink.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "win32_look.h"

namespace platform::win32 {

using ui::InputSink;

class ControlPeer;

// Where a peer whose caption changed asks for its place again (the fit rule at its window's
// DPI).
class Placer {
 public:
  virtual ~Placer() = default;
  virtual void Fit(ControlPeer& peer) = 0;
};

// What peers share while they are created: the fonts and brushes, the input, the placer.
struct PeerKit {
  Look& look;
  InputSink& input;
  Placer& placer;
  const ui::Font& windowFont;
};

// The window class of frames, registered by the backend: a container that paints its colour
// and border and passes its controls' notifications on as the top-level window does.
inline constexpr char kFrameClass[] = "ZenloFrame";

// A peer is created without a place; the backend gives it its DPI, then its place.
class ControlPeer {
 public:
  // `font`: the model's font the control draws its text in, or nullptr for none.
  ControlPeer(ui::Control& control, HWND handle, PeerKit& kit, const ui::Font* font)
      : control_(control), handle_(handle), look_(kit.look), modelFont_(font) {}
  virtual ~ControlPeer() = default;
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;

  ui::Control& control() const { return control_; }
  HWND handle() const { return handle_; }

  // Takes the font and measures of `dpi`: before the first placing, and at each DPI change.
  void ApplyDpi(int dpi);
  // Moves the control to `box` in its parent's client area.
  virtual void Place(const ui::PixelBox& box);
  // The room the caption needs with the control's font, for the fit rule (MeasureCaption).
  ui::TextSize MeasureCaption(int wrapWidth) const;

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
  // What a peer keeps of its DPI beyond its font.
  virtual void DpiChanged() {}
  int dpi() const { return dpi_; }
  Look& look() const { return look_; }
  HFONT font() const { return font_; }

 private:
  ui::Control& control_;
  HWND handle_;
  Look& look_;
  const ui::Font* modelFont_;
  HFONT font_ = nullptr;
  int dpi_ = ui::kBaseDpi;
};

// Creates the native control of a model control inside `parent` (the window or the frame of
// its container), in its initial state, not yet placed.
std::unique_ptr<ControlPeer> CreatePeer(ui::Control& control, HWND parent, PeerKit& kit);

// The background colour a control's container shows: the frame's colour, else the window's.
COLORREF ContainerColor(const ui::Control& control);

}  // namespace platform::win32
