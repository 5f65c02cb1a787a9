// One check of a shown page for the window tests of every backend: each visible control sits
// at the layout table's place at the window's DPI (or grew by the fit rule), its caption fits
// inside it, and no two controls of a container overlap.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace zenlo::testing {

// A visible control as the screen shows it: its place in its container's client area and the
// room its caption needs there, measured by the test with the control's own font (zero for a
// control without a caption).
struct ShownControl {
  const platform::ui::Control* control;
  platform::ui::PixelBox box;
  platform::ui::TextSize caption;
};

inline void ExpectPlaceOfTheTable(const ShownControl& shown, int dpi) {
  namespace ui = platform::ui;
  const ui::PixelBox table = ui::TablePlace(shown.control->def(), dpi);
  const ui::PixelBox& box = shown.box;
  EXPECT_LE(std::abs(box.left - table.left), 1) << "left";
  EXPECT_LE(std::abs(box.top - table.top), 1) << "top";
  // Only the fit rule makes a control larger, and nothing makes one smaller.
  const bool mayGrow = ui::FitsToCaption(shown.control->kind());
  const bool autoSized = shown.control->def().autoSize;
  if (!autoSized) {
    EXPECT_GE(box.width, table.width - 1) << "width";
    EXPECT_GE(box.height, table.height - 1) << "height";
  }
  if (!mayGrow) {
    EXPECT_LE(box.width, table.width + 1) << "width";
    EXPECT_LE(box.height, table.height + 1) << "height";
  }
}

inline bool Overlap(const platform::ui::PixelBox& a, const platform::ui::PixelBox& b) {
  return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// Checks every control of `shown` (the visible controls of one page) at `dpi`.
inline void ExpectPageWhole(const std::vector<ShownControl>& shown, int dpi) {
  for (const ShownControl& item : shown) {
    SCOPED_TRACE(::testing::Message()
                 << item.control->name() << " at " << item.box.left << "," << item.box.top << " "
                 << item.box.width << "x" << item.box.height << ", caption " << item.caption.width
                 << "x" << item.caption.height);
    ExpectPlaceOfTheTable(item, dpi);
    EXPECT_LE(item.caption.width, item.box.width) << "the caption is cut on the right";
    EXPECT_LE(item.caption.height, item.box.height) << "the caption is cut at the bottom";
    for (const ShownControl& other : shown) {
      if (&other == &item || other.control->container() != item.control->container()) continue;
      EXPECT_FALSE(Overlap(item.box, other.box)) << "overlaps " << other.control->name();
    }
  }
}

}  // namespace zenlo::testing
