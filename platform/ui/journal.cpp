// Automation journal: one appended line per message box, caption and progress change.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui_journal.h"

namespace platform::ui::journal {

namespace {

// One event per line, fields split by TAB: line breaks, TABs and the escape character itself are
// written as escapes, so that every line reads back unambiguously.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void Append(const std::string& line) {
  const char* path = std::getenv("ZENLO_UI_JOURNAL");
  if (!path || !*path) return;
  // Opened per line so that concurrent programs interleave whole lines (O_APPEND); binary, so
  // that lines end in LF on Windows too.
  if (std::FILE* file = std::fopen(path, "ab")) {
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
