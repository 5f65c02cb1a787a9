// Pictures and icons from the PNG bytes of the registered resources, decoded by GDI+.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform::win32 {

// A library of the system folder, loaded by its full path so that no copy beside the program
// is ever taken; released with the object. Empty when the library cannot be loaded.
class SystemLibrary {
 public:
  explicit SystemLibrary(const char* fileName);
  ~SystemLibrary();
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  explicit operator bool() const { return module_ != nullptr; }
  FARPROC Entry(const char* name) const;

 private:
  ::HMODULE module_ = nullptr;
};

// Decodes PNG bytes with GDI+, which the session starts when it is first needed and shuts down
// with the object. Every handle returned belongs to the caller.
class PngDecoder {
 public:
  PngDecoder();
  ~PngDecoder();
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  // A bitmap of the picture laid on `background`; nullptr when the bytes are no picture.
  HBITMAP Bitmap(std::string_view png, COLORREF background);
  HICON Icon(std::string_view png);

 private:
  struct Api;
  bool Start();
  void* Decode(std::string_view png);  // a GpBitmap*, or nullptr
  void Dispose(void* bitmap);

  std::unique_ptr<SystemLibrary> library_;  // loaded when the first picture is decoded
  std::unique_ptr<Api> api_;
  ULONG_PTR token_ = 0;
  bool started_ = false;
  bool failed_ = false;
};

}  // namespace platform::win32
