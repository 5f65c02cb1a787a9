// Pictures and icons without any codec of the system: bitmaps made from plain pixels, the
// program's icon from its resources, and libraries loaded from the system folder only.
#pragma once

#include <windows.h>

#include "pixels.h"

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

// A 32-bit top-down DIB section holding the pixels; nullptr when there are none. The caller
// deletes it.
HBITMAP BitmapOf(const ui::Pixels& pixels);

// The program's own icon (its first icon resource, which Windows shows for the file too) at
// `size` pixels square; nullptr when the program has none. The caller destroys it.
HICON ProgramIcon(int size);

}  // namespace platform::win32
