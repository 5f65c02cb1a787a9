// The layout table at a DPI and the fit rule, once for every window backend.
#include "platform/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::ui {

namespace {

constexpr double kTwipsPerInch = 1440.0;

// The ranges are half-open, so edges that only touch do not overlap: [0,10) and [10,20) are apart.
bool Overlap(int aStart, int aEnd, int bStart, int bEnd) { return aStart < bEnd && bStart < aEnd; }

bool Intersect(const PixelBox& a, const PixelBox& b) {
  return Overlap(a.left, a.right(), b.left, b.right()) &&
         Overlap(a.top, a.bottom(), b.top, b.bottom());
}

// A line's def holds its two end points, left/top and width/height, all in twips. The box spans
// both ends plus the pen width, which is lineWidthPixels at kBaseDpi scaled to dpi and never below
// 1.
PixelBox LinePlace(const ControlDef& def, int dpi) {
  const int x1 = TwipsToPixels(def.left, dpi), y1 = TwipsToPixels(def.top, dpi);
  const int x2 = TwipsToPixels(def.width, dpi), y2 = TwipsToPixels(def.height, dpi);
  const int pen =
      std::max(1, static_cast<int>(std::lround(def.lineWidthPixels * dpi / double(kBaseDpi))));
  return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + pen, std::abs(y2 - y1) + pen};
}

// The controls that share the container and may stop a control growing: those whose table
// places do not overlap its own already.
std::vector<PixelBox> Obstacles(const Control& control, const PixelBox& table, int dpi) {
  std::vector<PixelBox> boxes;
  for (const auto& other : control.window().controls()) {
    if (other.get() == &control || other->container() != control.container()) continue;
    const PixelBox box = TablePlace(other->def(), dpi);
    if (!Intersect(box, table)) boxes.push_back(box);
  }
  return boxes;
}

// The widest the box may become: up to the container's edge or the next control to its right.
int WidthLimit(const PixelBox& box, const PixelBox& table, const std::vector<PixelBox>& obstacles,
               const TextSize& container) {
  int edge = container.width;
  for (const PixelBox& other : obstacles) {
    // Only controls that start at or beyond the table place's right edge and share rows with the
    // box can stop it.
    if (other.left >= table.right() && Overlap(other.top, other.bottom(), box.top, box.bottom())) {
      edge = std::min(edge, other.left);
    }
  }
  // Never below the table width, so the limit never makes the box narrower than its table place.
  return std::max(edge - box.left, table.width);
}

// The highest the box may become: down to the container's edge or the next control below it.
int HeightLimit(const PixelBox& box, const PixelBox& table, const std::vector<PixelBox>& obstacles,
                const TextSize& container) {
  int edge = container.height;
  for (const PixelBox& other : obstacles) {
    // Uses the box's columns after any widening, so a control that lies under the widened part
    // also stops the growth.
    if (other.top >= table.bottom() && Overlap(other.left, other.right(), box.left, box.right())) {
      edge = std::min(edge, other.top);
    }
  }
  return std::max(edge - box.top, table.height);
}

}  // namespace

// 1440 twips make an inch, so at 96 dpi 1440 twips are 96 pixels and 15 twips are one pixel.
int TwipsToPixels(int twips, int dpi) {
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

PixelBox TablePlace(const ControlDef& def, int dpi) {
  if (def.kind == Kind::Line) return LinePlace(def, dpi);
  const int left = TwipsToPixels(def.left, dpi), top = TwipsToPixels(def.top, dpi);
  // The right and bottom edges are each rounded and then subtracted, so controls that share an
  // edge in twips also share it in pixels.
  return {left, top, TwipsToPixels(def.left + def.width, dpi) - left,
          TwipsToPixels(def.top + def.height, dpi) - top};
}

// A control inside a container is measured against the container's table size; a control at window
// level is measured against the window's client area.
TextSize ContainerSize(const Control& control, int dpi) {
  if (const Control* container = control.container()) {
    const PixelBox box = TablePlace(container->def(), dpi);
    return {box.width, box.height};
  }
  const WindowDef& window = control.window().def();
  return {TwipsToPixels(window.clientWidth, dpi), TwipsToPixels(window.clientHeight, dpi)};
}

bool FitsToCaption(Kind kind) { return kind == Kind::OptionButton || kind == Kind::Label; }

PixelBox FittedPlace(const Control& control, int dpi, const MeasureCaption& measure) {
  const PixelBox table = TablePlace(control.def(), dpi);
  if (!FitsToCaption(control.kind())) return table;
  const ControlDef& def = control.def();
  const std::vector<PixelBox> obstacles = Obstacles(control, table, dpi);
  const TextSize container = ContainerSize(control, dpi);
  PixelBox box = table;

  // An autosized label takes its measured size outright and may shrink. Without word wrap its
  // width stays between 1 and the room left up to the container's right edge.
  if (control.kind() == Kind::Label && def.autoSize) {
    const TextSize text = measure(control, def.wordWrap ? table.width : 0);
    if (!def.wordWrap)
      box.width = std::clamp(text.width, 1, std::max(container.width - box.left, 1));
    box.height = std::max(text.height, 1);
    return box;
  }
  const bool wraps = control.kind() == Kind::Label;
  // Otherwise the box only grows: a label is measured wrapped at its table width and an option
  // button unwrapped. Width is settled before height because HeightLimit reads the widened box.
  const TextSize text = measure(control, wraps ? table.width : 0);
  if (text.width > box.width) {
    box.width = std::min(text.width, WidthLimit(box, table, obstacles, container));
  }
  if (text.height > box.height) {
    box.height = std::min(text.height, HeightLimit(box, table, obstacles, container));
  }
  return box;
}

}  // namespace platform::ui
