// Twips, fonts and colours of the native windows.
#include "win32_look.h"

#include <cmath>

namespace platform::win32 {

namespace {

int Scale(int twips, int dpi) {
  constexpr double kTwipsPerInch = 1440.0;
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

}  // namespace

COLORREF ToColorRef(std::uint32_t color) {
  if (color & 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

Look::Look() {
  if (HDC screen = GetDC(nullptr)) {
    dpiX_ = GetDeviceCaps(screen, LOGPIXELSX);
    dpiY_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
}

Look::~Look() {
  for (const auto& [key, font] : fonts_) DeleteObject(font);
  for (const auto& [color, brush] : brushes_) DeleteObject(brush);
}

int Look::PixelsX(int twips) const { return Scale(twips, dpiX_); }
int Look::PixelsY(int twips) const { return Scale(twips, dpiY_); }

int Look::PointsToPixels(double points) const {
  return static_cast<int>(std::lround(points * dpiY_ / 72.0));
}

HFONT Look::Font(const ui::Font& font) {
  const int height = PointsToPixels(font.points);
  const auto key = std::make_tuple(font.face, height, font.bold);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // A negative height asks for the character height, which is what a point size measures.
  HFONT handle = CreateFontA(-height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, font.face.c_str());
  if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, handle);
  return handle;
}

HBRUSH Look::Brush(COLORREF color) {
  if (const auto it = brushes_.find(color); it != brushes_.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(color);
  brushes_.emplace(color, brush);
  return brush;
}

}  // namespace platform::win32
