// The keyboard as the model sees it: Windows virtual-key codes and '&' access keys.
#pragma once

#include <string_view>

namespace platform::posix {

// The Windows virtual-key code of an FLTK key (Fl::event_key()): letters 'A'..'Z', digits,
// F1.. as 112.., Enter 13, Tab 9 and so on; 0 for a key Windows has no code for.
int VirtualKeyCode(int fltkKey);

// The upper-case access key of a caption: the character after a single '&' ("&&" is a literal
// ampersand); 0 when there is none.
char AccessKey(std::string_view caption);

}  // namespace platform::posix
