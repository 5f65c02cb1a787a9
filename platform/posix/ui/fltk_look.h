// How the model's fonts, colours and captions look in FLTK: Tahoma when the machine has it.
#pragma once

#include <FL/Enumerations.H>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui.h"

namespace platform::posix {

struct FltkFont {
  Fl_Font face = FL_HELVETICA;
  Fl_Fontsize size = 13;
};

// Makes Tahoma (regular and bold) known to FLTK. The files of Debian's fonts-wine are added to
// this process's fontconfig set; without them the default sans font stands in. Idempotent.
void RegisterWindowFonts();
// Starts loading the fonts in the background, for a RegisterWindowFonts to come.
void StartLoadingWindowFonts();

// The screen is taken as 96 dots per inch: 9.75 pt is 13 pixels.
int PointsToPixels(double points);

FltkFont ToFltkFont(const ui::Font& font);
// The same face and weight at another size, for rich-text runs.
FltkFont ToFltkFont(const ui::Font& font, bool bold, bool italic, double points);

// A COLORREF (0x00BBGGRR), or a system colour (high bit set, low byte the colour index).
Fl_Color ToFltkColor(std::uint32_t color);

// A caption as FLTK's label drawing must be given it: '@' is never a symbol, and '&' marks an
// access key only where the control has access keys (elsewhere it is shown as it stands).
std::string LabelText(std::string_view caption, bool accessKeys);

// CR LF and lone CR become LF: FLTK breaks lines at LF only.
std::string UnixLineBreaks(std::string_view text);

}  // namespace platform::posix
