// The modal message box: the buttons and icon that the MB_ flags name, answered by mouse or key.
#pragma once

#include <string>

namespace platform::posix {

// Shows the box and waits for the answer; needs an open display. Returns the ID of the button
// pressed (IDOK, IDCANCEL, IDYES, IDNO, ...).
int RunMessageBox(const std::string& text, const std::string& title, unsigned flags);

// The answer that commits to nothing, for a box that cannot be shown: Cancel or No when the box
// has them, else the first button (OK).
int CautiousAnswer(unsigned flags);

}  // namespace platform::posix
