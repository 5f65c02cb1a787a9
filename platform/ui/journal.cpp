// Automation journal: one appended line per message box, caption and progress change.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui.h"

namespace platform::ui::journal {

namespace {

// CR and LF would break the one-line-per-event format.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

void Append(const std::string& line) {
  const char* path = std::getenv("ZENLO_UI_JOURNAL");
  if (!path || !*path) return;
  // Opened per line so that concurrent programs interleave whole lines (O_APPEND).
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
  }
}

}  // namespace

void MsgBox(const std::string& title, unsigned flags, const std::string& text) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", flags);
  Append("msgbox\t" + Escape(title) + "\t" + hex + "\t" + Escape(text));
}

void Caption(const std::string& text) { Append("caption\t" + Escape(text)); }

void Progress(const std::string& text, int value) {
  Append("progress\t" + Escape(text) + "\t" + std::to_string(value));
}

}  // namespace platform::ui::journal
