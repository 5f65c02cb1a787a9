// The keyboard as the model sees it: FLTK keys as Windows virtual-key codes.
#pragma once

namespace platform::posix {

// The Windows virtual-key code of an FLTK key (Fl::event_key()): letters 'A'..'Z', digits,
// F1.. as 112.., Enter 13, Tab 9 and so on; 0 for a key Windows has no code for.
int VirtualKeyCode(int fltkKey);

}  // namespace platform::posix
