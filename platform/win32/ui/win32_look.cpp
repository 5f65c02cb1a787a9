// DPI, fonts and colours of the native windows.
#include "win32_look.h"

#include <cmath>

#include "platform/ui_layout.h"

namespace platform::win32 {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, ::DWORD, BOOL, ::DWORD, UINT);

// An entry point of user32 (loaded with every window program), or nullptr on a system without
// it.
template <typename Function>
Function User32Entry(const char* name) {
  // The module handle is not reference-counted, so nothing is freed here; a missing entry gives
  // nullptr through GetProcAddress.
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

// The screen's vertical logical DPI, or kBaseDpi when no screen DC is available or it reports zero
// or less.
int ScreenDpi() {
  int dpi = ui::kBaseDpi;
  if (HDC screen = GetDC(nullptr)) {
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  return dpi > 0 ? dpi : ui::kBaseDpi;
}

}  // namespace

COLORREF ToColorRef(std::uint32_t color) {
  // With the high bit set the low byte picks the system colour: 0x80000005 gives GetSysColor(5).
  // Otherwise the top byte is dropped: 0x12345678 gives 0x00345678.
  if (color & 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

int WindowDpi(HWND window) {
  // Looked up once per process. A zero answer from the per-window call also falls back to the
  // screen's DPI.
  static const auto forWindow = User32Entry<GetDpiForWindowFunction>("GetDpiForWindow");
  if (forWindow && window) {
    if (const UINT dpi = forWindow(window)) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

int SystemMetricAtDpi(int index, int dpi) {
  static const auto forDpi = User32Entry<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
  // The scaling is rounded by MulDiv: a measure of 32 at a screen DPI of 96, asked at 144, gives
  // 48.
  return MulDiv(GetSystemMetrics(index), dpi, ScreenDpi());
}

void AdjustFrameAtDpi(RECT& rect, ::DWORD style, ::DWORD exStyle, int dpi) {
  static const auto forDpi =
      User32Entry<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  if (forDpi && forDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int PointsToPixels(double points, int dpi) {
  // For example, 8 points at 96 DPI is 10.67 pixels, which rounds to 11.
  return static_cast<int>(std::lround(points * dpi / 72.0));
}

Look::~Look() {
  for (const auto& [key, font] : fonts_) DeleteObject(font);
  for (const auto& [color, brush] : brushes_) DeleteObject(brush);
}

HFONT Look::Font(const ui::Font& font, int dpi) {
  const int height = PointsToPixels(font.points, dpi);
  // The key holds the rounded pixel height, not the points, so 8 and 8.2 points at 96 DPI both map
  // to 11 and share one handle.
  const auto key = std::make_tuple(font.face, height, font.bold);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // A negative height asks for the character height, which is what a point size measures.
  HFONT handle = CreateFontA(-height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, font.face.c_str());
  // The stock font is cached under the key, so a failed face is not tried again.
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
