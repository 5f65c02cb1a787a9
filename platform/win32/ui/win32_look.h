// How the model's measures, fonts and colours look on the screen: the DPI a window is laid out
// at, fonts at that DPI, cached fonts and brushes.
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

// The DPI of the window's monitor where the system tells it per window (Windows 10 1607 on);
// the screen's DPI otherwise. Functions newer than Windows XP are looked up at run time.
int WindowDpi(HWND window);
// A system measure (SM_CXICON ...) at `dpi`: the system's own per-DPI answer where it has one,
// else the system's measure scaled from the screen's DPI.
int SystemMetricAtDpi(int index, int dpi);
// The window rectangle around a client rectangle at `dpi`, as AdjustWindowRectEx gives it.
void AdjustFrameAtDpi(RECT& rect, ::DWORD style, ::DWORD exStyle, int dpi);

int PointsToPixels(double points, int dpi);

// The GDI objects every window of the process shares. Fonts and brushes live as long as this
// object; windows that use them must be destroyed first.
class Look {
 public:
  Look() = default;
  ~Look();
  Look(const Look&) = delete;
  Look& operator=(const Look&) = delete;

  HFONT Font(const ui::Font& font, int dpi);
  HBRUSH Brush(COLORREF color);

 private:
  std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;
  std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace platform::win32
