// Window toolkit: the automation journal that tests and demonstrations follow.
#pragma once

#include <string>

namespace platform::ui {

// Automation journal: when ZENLO_UI_JOURNAL names a file, one line is appended per message box,
// window shown (its caption), caption change and progress change; otherwise nothing is written.
namespace journal {
void MsgBox(const std::string& title, unsigned flags, const std::string& text);
void Caption(const std::string& text);
void Progress(const std::string& text, int value);
}  // namespace journal

}  // namespace platform::ui
