// Fonts, colours and caption escaping for the FLTK peers.
#include "fltk_look.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <filesystem>
#include <future>

namespace platform::posix {

namespace {

constexpr const char* kTahomaRegular = "/usr/share/wine/fonts/tahoma.ttf";
constexpr const char* kTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";

// FLTK's font table: its Xft names start with a style letter (' ' plain, 'B' bold, 'I' italic,
// 'P' bold italic). Slots past FL_FREE_FONT are ours.
constexpr Fl_Font kTahoma = FL_FREE_FONT;

struct FontFaces {
  bool tahoma = false;
};

FontFaces& Faces() {
  static FontFaces faces;
  return faces;
}

// Wine's Tahoma Bold is drawn barely heavier than the regular face; fontconfig emboldens it so
// that bold headings read as bold.
constexpr const char* kEmboldenTahomaBold = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="file"><string>/usr/share/wine/fonts/tahomabd.ttf</string></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
  </match>
</fontconfig>)";

bool AddFontFile(const char* path) {
  if (!std::filesystem::exists(path)) return false;
  return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}

// The first call loads fontconfig's configuration, which costs a window's start-up more than
// connecting to the display does. Fontconfig is thread-safe (FLTK is not), so this part runs
// beside the main thread, or on it when no thread can be started.
bool LoadTahoma() {
  if (!AddFontFile(kTahomaRegular) || !AddFontFile(kTahomaBold)) return false;
  FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                 reinterpret_cast<const FcChar8*>(kEmboldenTahomaBold), FcFalse);
  return true;
}

const std::shared_future<bool>& TahomaLoaded() {
  static const std::shared_future<bool> loaded =
      std::async(std::launch::async | std::launch::deferred, LoadTahoma).share();
  return loaded;
}

}  // namespace

void StartLoadingWindowFonts() { TahomaLoaded(); }

void RegisterWindowFonts() {
  static const bool registered = [] {
    Faces().tahoma = TahomaLoaded().get();
    if (Faces().tahoma) {
      Fl::set_font(kTahoma, " Tahoma");
      Fl::set_font(kTahoma + 1, "BTahoma");
      Fl::set_font(kTahoma + 2, "ITahoma");
      Fl::set_font(kTahoma + 3, "PTahoma");
    }
    return true;
  }();
  (void)registered;
}

int PointsToPixels(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

FltkFont ToFltkFont(const ui::Font& font) {
  return ToFltkFont(font, font.bold, false, font.points);
}

FltkFont ToFltkFont(const ui::Font& font, bool bold, bool italic, double points) {
  RegisterWindowFonts();
  // FL_HELVETICA, its bold, italic and bold italic follow one another as Tahoma's slots do.
  const Fl_Font base = (Faces().tahoma && font.face == "Tahoma") ? kTahoma : FL_HELVETICA;
  const Fl_Font style = (bold ? 1 : 0) + (italic ? 2 : 0);
  return {base + style, PointsToPixels(points)};
}

Fl_Color ToFltkColor(std::uint32_t color) {
  if (color & 0x80000000u) {
    // The classic Windows scheme, for the system colours a form uses.
    switch (color & 0xFF) {
      case 5:  // COLOR_WINDOW
        return FL_WHITE;
      case 8:   // COLOR_WINDOWTEXT
      case 18:  // COLOR_BTNTEXT
        return FL_BLACK;
      case 16:  // COLOR_BTNSHADOW
        return fl_rgb_color(128, 128, 128);
      case 20:  // COLOR_BTNHIGHLIGHT
        return FL_WHITE;
      default:  // COLOR_BTNFACE and the rest
        return fl_rgb_color(212, 208, 200);
    }
  }
  return fl_rgb_color(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::string LabelText(std::string_view caption, bool accessKeys) {
  std::string out;
  for (char c : caption) {
    if (c == '@')
      out += "@@";
    else if (c == '&' && !accessKeys)
      out += "&&";
    else
      out += c;
  }
  return out;
}

std::string UnixLineBreaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace platform::posix
