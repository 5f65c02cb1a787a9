// Per-OS file (Windows): the system's message table, in the ANSI code page.
#include <windows.h>

#include "system_error_text.h"

namespace platform {

std::string SystemErrorText(DWORD code) {
  char buffer[512] = {};
  const ::DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace platform
