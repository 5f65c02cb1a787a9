// Key codes: the translation between FLTK's keyboard and the model's.
#include "fltk_keys.h"

#include <FL/Enumerations.H>

namespace platform::posix {

namespace {

// One row of the lookup table: an FLTK key code and the Windows virtual-key code it becomes.
struct KeyPair {
  int fltk;
  int windows;
};

// The keys that VirtualKeyCode's ranges do not cover. Several FLTK keys can share one code (left
// and right Shift are both 16, both Enter keys are 13), so the table only translates from FLTK to
// Windows. The punctuation rows follow the US layout.
constexpr KeyPair kNamedKeys[] = {
    {FL_BackSpace, 8},
    {FL_Tab, 9},
    {FL_Enter, 13},
    {FL_KP_Enter, 13},
    {FL_Shift_L, 16},
    {FL_Shift_R, 16},
    {FL_Control_L, 17},
    {FL_Control_R, 17},
    {FL_Alt_L, 18},
    {FL_Alt_R, 18},
    {FL_Pause, 19},
    {FL_Caps_Lock, 20},
    {FL_Escape, 27},
    {' ', 32},
    {FL_Page_Up, 33},
    {FL_Page_Down, 34},
    {FL_End, 35},
    {FL_Home, 36},
    {FL_Left, 37},
    {FL_Up, 38},
    {FL_Right, 39},
    {FL_Down, 40},
    {FL_Print, 44},
    {FL_Insert, 45},
    {FL_Delete, 46},
    {FL_Meta_L, 91},
    {FL_Meta_R, 92},
    {FL_Menu, 93},
    {FL_KP + '*', 106},
    {FL_KP + '+', 107},
    {FL_KP + '-', 109},
    {FL_KP + '.', 110},
    {FL_KP + '/', 111},
    {FL_Num_Lock, 144},
    {FL_Scroll_Lock, 145},
    {';', 186},
    {'=', 187},
    {',', 188},
    {'-', 189},
    {'.', 190},
    {'/', 191},
    {'`', 192},
    {'[', 219},
    {'\\', 220},
    {']', 221},
    {'\'', 222},
};

}  // namespace

// The ranges are checked first and the table is searched last. For example, 'q' gives 'Q' (81) and
// keypad 7 gives 96 + 7 = 103.
int VirtualKeyCode(int fltkKey) {
  if (fltkKey >= 'a' && fltkKey <= 'z') return fltkKey - 'a' + 'A';
  if (fltkKey >= '0' && fltkKey <= '9') return fltkKey;
  // FL_F itself is excluded, so FL_F + 1 (F1) gives 112 and FL_F + 24 gives 135.
  if (fltkKey > FL_F && fltkKey <= FL_F + 24) return 111 + (fltkKey - FL_F);
  if (fltkKey >= FL_KP + '0' && fltkKey <= FL_KP + '9') return 96 + (fltkKey - FL_KP - '0');
  for (const KeyPair& pair : kNamedKeys) {
    if (pair.fltk == fltkKey) return pair.windows;
  }
  return 0;
}

}  // namespace platform::posix
