// Bitmaps from pixels through CreateDIBSection and icons through LoadImage, which every Windows
// from XP on has and which load no library beyond user32 and gdi32.
#include "win32_images.h"

#include <algorithm>
#include <string>

namespace platform::win32 {

SystemLibrary::SystemLibrary(const char* fileName) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const std::string path = std::string(folder, length) + "\\" + fileName;
  module_ = LoadLibraryA(path.c_str());
}

SystemLibrary::~SystemLibrary() {
  if (module_) FreeLibrary(module_);
}

FARPROC SystemLibrary::Entry(const char* name) const {
  return module_ ? GetProcAddress(module_, name) : nullptr;
}

HBITMAP BitmapOf(const ui::Pixels& pixels) {
  if (pixels.empty()) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.width;
  info.bmiHeader.biHeight = -pixels.height;  // rows top to bottom, as the pixels hold them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  // 0x00RRGGBB is a 32-bit DIB's own pixel layout (blue in the lowest byte).
  std::copy(pixels.rgb.begin(), pixels.rgb.end(), static_cast<std::uint32_t*>(bits));
  GdiFlush();
  return bitmap;
}

HICON ProgramIcon(int size) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON,
                                       size, size, LR_DEFAULTCOLOR));
}

}  // namespace platform::win32
