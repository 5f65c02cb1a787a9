// GDI+ through its flat interface, loaded from the system folder when a picture is first shown.
#include "win32_images.h"

#include <objbase.h>
#include <objidl.h>
// GDI+'s headers use min and max unqualified, which NOMINMAX takes away from windows.h.
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <string>

namespace platform::win32 {

namespace flat = Gdiplus::DllExports;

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

struct PngDecoder::Api {
  decltype(&Gdiplus::GdiplusStartup) startup = nullptr;
  decltype(&Gdiplus::GdiplusShutdown) shutdown = nullptr;
  decltype(&flat::GdipCreateBitmapFromStream) fromStream = nullptr;
  decltype(&flat::GdipCreateHBITMAPFromBitmap) toBitmap = nullptr;
  decltype(&flat::GdipCreateHICONFromBitmap) toIcon = nullptr;
  decltype(&flat::GdipDisposeImage) dispose = nullptr;
};

namespace {

template <typename Function>
bool Bind(const SystemLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(library.Entry(name)));
  return function != nullptr;
}

// The bytes as a stream of their own: GDI+ reads pictures from streams.
IStream* StreamOf(std::string_view bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return nullptr;
  if (void* data = GlobalLock(memory)) {
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
    GlobalFree(memory);
    return nullptr;
  }
  return stream;
}

}  // namespace

PngDecoder::PngDecoder() = default;

PngDecoder::~PngDecoder() {
  if (started_) api_->shutdown(token_);
}

bool PngDecoder::Start() {
  if (started_) return true;
  if (failed_) return false;
  failed_ = true;  // until every step below has worked
  library_ = std::make_unique<SystemLibrary>("gdiplus.dll");
  const SystemLibrary& library = *library_;
  auto api = std::make_unique<Api>();
  if (!library || !Bind(library, "GdiplusStartup", api->startup) ||
      !Bind(library, "GdiplusShutdown", api->shutdown) ||
      !Bind(library, "GdipCreateBitmapFromStream", api->fromStream) ||
      !Bind(library, "GdipCreateHBITMAPFromBitmap", api->toBitmap) ||
      !Bind(library, "GdipCreateHICONFromBitmap", api->toIcon) ||
      !Bind(library, "GdipDisposeImage", api->dispose)) {
    return false;
  }
  Gdiplus::GdiplusStartupInput input;
  if (api->startup(&token_, &input, nullptr) != Gdiplus::Ok) return false;
  api_ = std::move(api);
  started_ = true;
  failed_ = false;
  return true;
}

void* PngDecoder::Decode(std::string_view png) {
  if (png.empty() || !Start()) return nullptr;
  IStream* stream = StreamOf(png);
  if (!stream) return nullptr;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (api_->fromStream(stream, &bitmap) != Gdiplus::Ok) bitmap = nullptr;
  stream->Release();
  return bitmap;
}

void PngDecoder::Dispose(void* bitmap) { api_->dispose(static_cast<Gdiplus::GpImage*>(bitmap)); }

HBITMAP PngDecoder::Bitmap(std::string_view png, COLORREF background) {
  void* bitmap = Decode(png);
  if (!bitmap) return nullptr;
  HBITMAP handle = nullptr;
  const Gdiplus::ARGB argb = 0xFF000000u | (GetRValue(background) << 16) |
                             (GetGValue(background) << 8) | GetBValue(background);
  if (api_->toBitmap(static_cast<Gdiplus::GpBitmap*>(bitmap), &handle, argb) != Gdiplus::Ok) {
    handle = nullptr;
  }
  Dispose(bitmap);
  return handle;
}

HICON PngDecoder::Icon(std::string_view png) {
  void* bitmap = Decode(png);
  if (!bitmap) return nullptr;
  HICON handle = nullptr;
  if (api_->toIcon(static_cast<Gdiplus::GpBitmap*>(bitmap), &handle) != Gdiplus::Ok) {
    handle = nullptr;
  }
  Dispose(bitmap);
  return handle;
}

}  // namespace platform::win32
