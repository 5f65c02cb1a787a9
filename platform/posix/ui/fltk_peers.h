// The FLTK widgets that stand for the model's controls, one peer per control.
#pragma once

#include <functional>
#include <memory>

#include "input_sink.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

class Fl_Group;
class Fl_Widget;

namespace platform::posix {

using ui::InputSink;

class ControlPeer {
 public:
  explicit ControlPeer(ui::Control& control) : control_(control) {}
  virtual ~ControlPeer() = default;
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;

  ui::Control& control() const { return control_; }
  virtual Fl_Widget* widget() const = 0;
  // Frames hold the peers of their controls.
  virtual Fl_Group* group() const { return nullptr; }
  // Whether the control takes the keyboard focus (Tab stops at it).
  virtual bool focusable() const { return false; }
  // Mirrors the model's state on the screen.
  virtual void Sync() = 0;
  // The room the caption needs with the widget's font, for the fit rule (ui::MeasureCaption);
  // nothing for controls that show no caption.
  virtual ui::TextSize MeasureCaption(int /*wrapWidth*/) const { return {}; }

 protected:
  // Enabled and visible, which every peer mirrors alike.
  void SyncState(Fl_Widget& widget) const;

 private:
  ui::Control& control_;
};

// Where a peer whose caption changed asks for its place again (the fit rule).
class Placer {
 public:
  virtual ~Placer() = default;
  virtual void Fit(ControlPeer& peer) = 0;
};

struct PeerPlace {
  Fl_Group* parent = nullptr;  // the window or the container's frame
  int originX = 0;             // the container's client origin, in window pixels
  int originY = 0;
  const ui::Font* windowFont = nullptr;
  Placer* placer = nullptr;
};

// Creates the widget of a control inside place.parent, in its initial state.
std::unique_ptr<ControlPeer> CreatePeer(ui::Control& control, const PeerPlace& place,
                                        InputSink& input);

// Twips to pixels at the 96 DPI that FLTK windows are drawn at, rounded to the nearest pixel.
int TwipsToPixels(int twips);

}  // namespace platform::posix
