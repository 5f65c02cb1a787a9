// Pictures as plain pixels for the window backends: read from a bitmap file's bytes and scaled
// with a smooth filter, without any codec of the system.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::ui {

// Rows top to bottom, each pixel 0x00RRGGBB.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;

  bool empty() const { return rgb.empty(); }
  std::uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};

// The pixels of a bitmap file (BITMAPFILEHEADER, BITMAPINFOHEADER, uncompressed 24 or 32 bits
// per pixel, rows either way up); empty for anything else.
Pixels ReadBitmapFile(std::string_view bytes);

// The picture at another size: a tent filter as wide as a source pixel or a target pixel,
// whichever is wider, so enlarging is bilinear and shrinking averages every source pixel.
Pixels Resample(const Pixels& source, int width, int height);

}  // namespace platform::ui
