// How the model's measures, fonts and colours look on the screen: twips at the screen's DPI,
// cached fonts and brushes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/ui.h"

namespace platform::win32 {

// A COLORREF (0x00BBGGRR) as it stands, or a system colour (high bit set, low byte the index).
COLORREF ToColorRef(std::uint32_t color);

// Screen measures and the GDI objects every window of the process shares. Fonts and brushes
// live as long as this object; windows that use them must be destroyed first.
class Look {
 public:
  Look();
  ~Look();
  Look(const Look&) = delete;
  Look& operator=(const Look&) = delete;

  // Twips to pixels at the screen's DPI, rounded to the nearest pixel.
  int PixelsX(int twips) const;
  int PixelsY(int twips) const;
  int PointsToPixels(double points) const;

  HFONT Font(const ui::Font& font);
  HBRUSH Brush(COLORREF color);

 private:
  int dpiX_ = 96;
  int dpiY_ = 96;
  std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;
  std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace platform::win32
