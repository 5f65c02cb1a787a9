// The yardstick of the wizard's start-up: a bare FLTK program that opens one window of the
// wizard's size and waits.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "FrmMainLayout.h"
#include "platform/ui.h"

int main() {
  const platform::ui::WindowDef def = zenlo::FrmMainWindowDef();
  Fl_Window window(def.clientWidth / platform::ui::kTwipsPerPixel,
                   def.clientHeight / platform::ui::kTwipsPerPixel, def.caption.c_str());
  window.show();
  return Fl::run();
}
