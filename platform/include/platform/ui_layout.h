// The window's layout in pixels: the layout table's twips at a DPI, and the fit rule that gives
// a caption the room it needs with the font that the screen actually gives.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui.h"

namespace platform::ui {

inline constexpr int kBaseDpi = 96;

// A place in pixels, relative to the container's client area.
struct PixelBox {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const PixelBox&) const = default;
};

struct TextSize {
  int width = 0;
  int height = 0;
};

// Twips at `dpi`, rounded to the nearest pixel.
int TwipsToPixels(int twips, int dpi);

// The table's place of a row at `dpi`. Each edge is rounded on its own, so rows that meet in
// twips meet in pixels and never overlap by a rounding. A line's place is the box its pen
// covers: its end points, and its width in pixels below and right of them.
PixelBox TablePlace(const ControlDef& def, int dpi);

// The client size of a control's container (the window's for a control of the window) at dpi.
TextSize ContainerSize(const Control& control, int dpi);

// A backend's measure of a control's caption, in pixels, with the font the control is drawn in
// and what the control draws beside the text (an option button's circle and its gap). With a
// `wrapWidth` above 0 the caption is broken at words into lines no wider than that, as a label
// that wraps shows it; 0 measures one line. An empty caption is one line high.
using MeasureCaption = std::function<TextSize(const Control& control, int wrapWidth)>;

// Whether the fit rule may change the control's place: option buttons and labels.
bool FitsToCaption(Kind kind);

// The place of a control at `dpi`: its table place, except that a caption never gets clipped
// where the page has room for it.
// - An option button too narrow (or too low) for its caption grows to the right (and
//   downward), up to its container's edge and the next control in the way.
// - A label sized to its text is exactly its text, on one line (or wrapped at its width when it
//   wraps); its width stops at the container's edge.
// - Any other label wraps its caption within its width; when the lines need more height, its
//   box grows downward up to the container's edge and the next control below.
// Controls whose table places overlap already (a hidden frame laid over a page's text) do not
// stop each other. Nothing moves, so a grown control keeps its table position.
PixelBox FittedPlace(const Control& control, int dpi, const MeasureCaption& measure);

}  // namespace platform::ui
