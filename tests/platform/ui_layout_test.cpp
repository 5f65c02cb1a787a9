// The layout table at a DPI and the fit rule, with a measurer of fixed-width letters; the
// pictures' bitmap reader and scaler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_defs.h"
#include "null_backend.h"
#include "pixels.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"

namespace platform::ui {
namespace {

using zenlo::testing::Placed;

using zenlo::testing::NullBackend;

// Every letter 8 pixels wide and lines 16 high at 96 DPI; an option's circle takes 20 more.
MeasureCaption FixedLetters(int dpi) {
  return [dpi](const Control& control, int wrapWidth) {
    const int letter = 8 * dpi / 96, line = 16 * dpi / 96;
    const int oneLine = static_cast<int>(control.text().size()) * letter;
    const int extra = control.kind() == Kind::OptionButton ? 20 * dpi / 96 : 0;
    if (wrapWidth <= 0 || oneLine <= wrapWidth) return TextSize{oneLine + extra, line};
    const int perLine = wrapWidth / letter;
    const int lines = (static_cast<int>(control.text().size()) + perLine - 1) / perLine;
    return TextSize{perLine * letter, lines * line};
  };
}

// At 96 DPI: the frame is 200 x 200 pixels; the option sits at (10, 10), 100 wide, with a text
// box at x 150 to its right; the label at (10, 40), 100 x 32, with a button at y 100 below it;
// a hidden frame lies over the label from y 60 on.
std::vector<ControlDef> Layout(const ControlDef& label) {
  ControlDef sized = Placed("LblSized", Kind::Label, "Fra", 1200, 2400, 600, 240);
  sized.autoSize = true;
  ControlDef over = Placed("FraOver", Kind::Frame, "Fra", 0, 900, 3000, 600);
  over.visible = false;
  return {
      Placed("Fra", Kind::Frame, "", 0, 0, 3000, 3000),
      Placed("Opt", Kind::OptionButton, "Fra", 150, 150, 1500, 240, "", 1),
      Placed("Txt", Kind::TextBox, "Fra", 2250, 150, 600, 315, "", 2),
      label,
      Placed("Cmd", Kind::PushButton, "Fra", 150, 1500, 1000, 330, "", 3),
      sized,
      over,
  };
}

TEST(UiLayout, CaptionsGetTheRoomTheyNeedWhereThePageHasIt) {
  struct Row {
    const char* name;
    std::string text;
    int dpi;
    PixelBox expected;
  };
  const Row rows[] = {
      {"Opt", "fits", 96, {10, 10, 100, 16}},                  // 52 wide: the table's place
      {"Opt", "twelve chars", 96, {10, 10, 116, 16}},          // grows to its caption
      {"Opt", "twenty letters long.", 96, {10, 10, 140, 16}},  // stops at the text box
      {"Opt", "fits", 144, {15, 15, 150, 24}},                 // the table at 144 DPI
      {"Opt", "twelve chars", 144, {15, 15, 174, 24}},
      {"Lbl", "a short one", 96, {10, 40, 100, 32}},                    // two lines fit its box
      {"Lbl", "thirty letters in three lines", 96, {10, 40, 100, 48}},  // grows downward
      {"Lbl", "forty letters need four lines down there", 96, {10, 40, 100, 60}},  // to the button
      {"LblSized", "wide and long", 96, {80, 160, 104, 16}},  // sized to its text
      {"LblSized", "", 96, {80, 160, 1, 16}},
      {"LblSized", "much too wide for the frame it sits in", 96, {80, 160, 120, 16}},
      {"Txt", "never fitted to a text", 96, {150, 10, 40, 21}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " \"" << row.text << "\" at " << row.dpi);
    NullBackend backend;
    WindowDef def;
    def.clientWidth = 4500, def.clientHeight = 3000;
    Window window(backend, def, Layout(Placed("Lbl", Kind::Label, "Fra", 150, 600, 1500, 480)));
    window[row.name].SetText(row.text);
    const PixelBox box = FittedPlace(window[row.name], row.dpi, FixedLetters(row.dpi));
    EXPECT_EQ(box, row.expected) << box.left << "," << box.top << " " << box.width << "x"
                                 << box.height;
  }
}

TEST(UiLayout, EdgesRoundOnTheirOwnSoNeighboursNeverOverlap) {
  struct Row {
    ControlDef def;
    int dpi;
    PixelBox expected;
  };
  ControlDef line = Placed("Line", Kind::Line, "", 15, 3750, 6900, 3750);
  line.lineWidthPixels = 2;
  const Row rows[] = {
      {Placed("A", Kind::Label, "", 1005, 1005, 1005, 1005), 120, {84, 84, 84, 84}},
      {Placed("B", Kind::Label, "", 2010, 0, 1005, 15), 120, {168, 0, 83, 1}},
      {Placed("C", Kind::Label, "", 6945, 4215, 15, 15), 96, {463, 281, 1, 1}},
      {line, 96, {1, 250, 461, 2}},
      {line, 144, {2, 375, 691, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.def.name + " at " + std::to_string(row.dpi));
    EXPECT_EQ(TablePlace(row.def, row.dpi), row.expected);
  }
}

// A bitmap file of 32-bit pixels, rows bottom-up as files keep them.
std::string BitmapFile(int width, int height, const std::vector<std::uint32_t>& topDown) {
  std::string file(54, '\0');
  auto put = [&file](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  file[0] = 'B', file[1] = 'M';
  put(10, 54, 4), put(14, 40, 4), put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4), put(26, 1, 2), put(28, 32, 2);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      std::string pixel(4, '\0');
      const std::uint32_t value =
          topDown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
      for (int i = 0; i < 4; ++i) pixel[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
      file += pixel;
    }
  }
  return file;
}

TEST(UiPixels, BitmapFilesReadTopDownAndAnythingElseIsEmpty) {
  const Pixels read = ReadBitmapFile(BitmapFile(2, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0}));
  ASSERT_EQ(read.width, 2);
  ASSERT_EQ(read.height, 2);
  EXPECT_EQ(read.rgb, (std::vector<std::uint32_t>{0x102030, 0x405060, 0x708090, 0xA0B0C0}));
  std::string truncated = BitmapFile(2, 2, {0, 0, 0, 0});
  truncated.resize(truncated.size() - 1);
  for (const std::string& bad : {std::string("\x89PNG\r\n\x1a\n", 8), truncated, std::string()}) {
    EXPECT_TRUE(ReadBitmapFile(bad).empty());
  }
}

TEST(UiPixels, ScalingKeepsFlatColourAndBlendsEdgesSmoothly) {
  // Black on the left half, white on the right.
  const Pixels halves{4, 1, {0, 0, 0xFFFFFF, 0xFFFFFF}};
  const Pixels wide = Resample(halves, 8, 2);
  ASSERT_EQ(wide.rgb.size(), 16u);
  EXPECT_EQ(wide.at(0, 0), 0u);
  EXPECT_EQ(wide.at(7, 1), 0xFFFFFFu);
  // Between the halves the grey rises step by step, never back.
  for (int x = 1; x < 8; ++x) EXPECT_GE(wide.at(x, 0) & 0xFF, wide.at(x - 1, 0) & 0xFF);
  EXPECT_GT(wide.at(3, 0) & 0xFF, 0u);
  EXPECT_LT(wide.at(4, 0) & 0xFF, 255u);
  EXPECT_EQ(wide.at(3, 0), wide.at(3, 1)) << "rows of a one-row picture stay alike";

  const Pixels flat{3, 3, std::vector<std::uint32_t>(9, 0x3366CC)};
  for (const auto& [w, h] : {std::pair{7, 5}, std::pair{2, 2}, std::pair{1, 1}}) {
    const Pixels scaled = Resample(flat, w, h);
    EXPECT_EQ(scaled.rgb, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0x3366CC));
  }
  // Halved, the dark half stays dark and the light half light, alike on either side.
  const Pixels half = Resample(halves, 2, 1);
  EXPECT_LT(half.at(0, 0) & 0xFF, 64u);
  EXPECT_GT(half.at(1, 0) & 0xFF, 191u);
  EXPECT_EQ((half.at(0, 0) & 0xFF) + (half.at(1, 0) & 0xFF), 255u);
}

}  // namespace
}  // namespace platform::ui
