// The native peers of the model's controls: each mirrors its control and reports the user's
// input.
#include "win32_peers.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "pixels.h"
#include "platform/error.h"
#include "platform/ui_resources.h"
#include "win32_images.h"

namespace platform::win32 {

namespace {

// What an option button draws before its caption: the circle and the gap, at `dpi`.
int OptionGlyphWidth(int dpi) {
  return SystemMetricAtDpi(SM_CXMENUCHECK, dpi) + MulDiv(8, dpi, 96);
}

const ui::Font* FontOf(const ui::Control& control, const PeerKit& kit) {
  return control.def().font ? &*control.def().font : &kit.windowFont;
}

// A control of no size yet, or of a provisional `box`: the backend places it once its window's
// DPI is known.
HWND NewControl(const char* windowClass, DWORD style, DWORD exStyle, HWND parent,
                const ui::PixelBox& box = {}) {
  return CreateWindowExA(exStyle, windowClass, "", WS_CHILD | WS_CLIPSIBLINGS | style, box.left,
                         box.top, box.width, box.height, parent, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

std::string WindowText(HWND handle) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(handle)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(handle, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Text boxes and rich-text boxes are white unless their row names a colour; the model's
// default colour is the form's.
COLORREF FieldColor(const ui::Control& control) {
  return control.def().backColor ? ToColorRef(control.backColor()) : RGB(255, 255, 255);
}

// ----- frame -----

class FramePeer : public ControlPeer {
 public:
  FramePeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl(kFrameClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent),
                    kit, nullptr),
        points_(FontOf(control, kit)->points) {}

  void Sync() override {
    SyncState();
    const COLORREF color = ToColorRef(control().backColor());
    if (color != color_) {
      color_ = color;
      InvalidateRect(handle(), nullptr, TRUE);
    }
  }

  void Paint(HDC dc) override {
    RECT area;
    GetClientRect(handle(), &area);
    FillRect(dc, &area, look().Brush(color_));
    if (!control().def().border) return;
    // A frame's border starts half a text line down, where its caption would sit.
    area.top += PointsToPixels(points_, dpi()) / 2;
    DrawEdge(dc, &area, EDGE_ETCHED, BF_RECT);
  }

 private:
  void DpiChanged() override { InvalidateRect(handle(), nullptr, TRUE); }

  double points_;
  COLORREF color_ = CLR_INVALID;
};

// ----- label -----

class LabelPeer : public ControlPeer {
 public:
  LabelPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl("STATIC", StyleOf(control.def()), 0, parent), kit,
                    FontOf(control, kit)),
        placer_(kit.placer) {}

  void Sync() override {
    SyncState();
    const COLORREF color = BackColor();
    const bool recolored = color != color_;
    color_ = color;
    if (WindowText(handle()) != control().text()) {
      SetWindowTextA(handle(), control().text().c_str());
      placer_.Fit(*this);
    } else if (recolored) {
      InvalidateRect(handle(), nullptr, TRUE);
    }
  }

  HBRUSH Colors(HDC dc) override {
    if (control().def().transparent) SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, color_);
    return look().Brush(color_);
  }

 private:
  // A label wraps within its box, unless it is sized to its text on one line.
  static DWORD StyleOf(const ui::ControlDef& def) {
    if (def.align == ui::Align::Center) return SS_CENTER;
    return def.autoSize && !def.wordWrap ? SS_LEFTNOWORDWRAP : SS_LEFT;
  }

  // A transparent label shows its container's colour, which is a solid colour everywhere.
  COLORREF BackColor() const {
    return control().def().transparent ? ContainerColor(control())
                                       : ToColorRef(control().backColor());
  }

  Placer& placer_;
  COLORREF color_ = CLR_INVALID;
};

// ----- push and option buttons -----

// A button whose press is reported to the model as a click; the model decides what follows.
class ButtonPeer : public ControlPeer {
 public:
  ButtonPeer(ui::Control& control, HWND parent, PeerKit& kit, DWORD style)
      : ControlPeer(control, NewControl("BUTTON", WS_TABSTOP | style, 0, parent), kit,
                    FontOf(control, kit)),
        input_(kit.input),
        placer_(kit.placer) {}

  void Sync() override {
    SyncState();
    if (WindowText(handle()) != control().text()) {
      SetWindowTextA(handle(), control().text().c_str());
      placer_.Fit(*this);
    }
    SyncValue();
  }

  void Notify(WORD code) override {
    if (code != BN_CLICKED) return;
    ui::Control& target = control();
    input_.Deliver([&target] { target.Click(); });
  }

  HBRUSH Colors(HDC dc) override {
    const COLORREF color = ToColorRef(control().backColor());
    SetBkColor(dc, color);
    return look().Brush(color);
  }

 protected:
  virtual void SyncValue() {}

 private:
  InputSink& input_;
  Placer& placer_;
};

class PushButtonPeer : public ButtonPeer {
 public:
  PushButtonPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ButtonPeer(control, parent, kit,
                   control.def().isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) {}

  void ShowAsDefault(bool isDefault) override {
    const LONG_PTR style = GetWindowLongPtrA(handle(), GWL_STYLE);
    const bool shown = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (shown == isDefault) return;
    SendMessageA(handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
};

// Never changes its own check: a click is reported, and the model selects.
class OptionPeer : public ButtonPeer {
 public:
  OptionPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ButtonPeer(control, parent, kit, BS_RADIOBUTTON) {}

 private:
  void SyncValue() override {
    const WPARAM check = control().selected() ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(SendMessageA(handle(), BM_GETCHECK, 0, 0)) != check) {
      SendMessageA(handle(), BM_SETCHECK, check, 0);
    }
  }
};

// ----- text box -----

class TextBoxPeer : public ControlPeer {
 public:
  TextBoxPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control,
                    NewControl("EDIT", WS_TABSTOP | ES_AUTOHSCROLL,
                               control.def().border ? WS_EX_CLIENTEDGE : 0, parent),
                    kit, FontOf(control, kit)),
        input_(kit.input) {}

  void Sync() override {
    SyncState();
    // Rewriting an unchanged text would move the user's cursor.
    if (WindowText(handle()) != control().text()) {
      syncing_ = true;
      SetWindowTextA(handle(), control().text().c_str());
      syncing_ = false;
    }
    InvalidateRect(handle(), nullptr, TRUE);  // the colour may have changed
  }

  void Notify(WORD code) override {
    if (code != EN_CHANGE || syncing_) return;
    ui::Control& target = control();
    std::string text = WindowText(handle());
    input_.Deliver([&target, &text] { target.SetText(std::move(text)); });
  }

  HBRUSH Colors(HDC dc) override {
    const COLORREF color = FieldColor(control());
    SetBkColor(dc, color);
    return look().Brush(color);
  }

 private:
  InputSink& input_;
  bool syncing_ = false;
};

// ----- drive list -----

class DriveListPeer : public ControlPeer {
 public:
  DriveListPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control,
                    NewControl("COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, parent),
                    kit, FontOf(control, kit)),
        input_(kit.input) {}

  // A drop-down list's window height includes its open list, of about eight drives.
  void Place(const ui::PixelBox& box) override {
    constexpr int kListTwips = 8 * 240;
    ui::PixelBox dropped = box;
    dropped.height += ui::TwipsToPixels(kListTwips, dpi());
    ControlPeer::Place(dropped);
    FitClosedHeight(box.height);
  }

  void Sync() override {
    SyncState();
    if (control().items() != items_) {
      items_ = control().items();
      SendMessageA(handle(), CB_RESETCONTENT, 0, 0);
      for (const std::string& item : items_) {
        SendMessageA(handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
    }
    const auto current = std::find(items_.begin(), items_.end(), control().drive());
    const WPARAM index = current == items_.end() ? static_cast<WPARAM>(-1)
                                                 : static_cast<WPARAM>(current - items_.begin());
    if (static_cast<WPARAM>(SendMessageA(handle(), CB_GETCURSEL, 0, 0)) != index) {
      SendMessageA(handle(), CB_SETCURSEL, index, 0);
    }
    InvalidateRect(handle(), nullptr, TRUE);  // the colour may have changed
  }

  void Notify(WORD code) override {
    if (code != CBN_SELCHANGE) return;
    const LRESULT chosen = SendMessageA(handle(), CB_GETCURSEL, 0, 0);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= items_.size()) return;
    ui::Control& target = control();
    const std::string drive = items_[static_cast<std::size_t>(chosen)];
    input_.Deliver([&target, &drive] { target.SetDrive(drive); });
    Sync();  // the model may have refused the choice
  }

  HBRUSH Colors(HDC dc) override {
    const COLORREF color = ToColorRef(control().backColor());
    SetBkColor(dc, color);
    return look().Brush(color);
  }

  bool WantsKey(WPARAM key) const override {
    return (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) &&
           SendMessageA(handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
  }

 private:
  // The closed list is as high as its row says. Windows derives that height from the height of
  // its selection field, which is corrected until the list fits (Wine reads the field back
  // larger than it was set, so each step corrects the last request).
  void FitClosedHeight(int height) {
    LRESULT request = SendMessageA(handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 3 && request > 0; ++attempt) {
      RECT box;
      GetWindowRect(handle(), &box);
      const int difference = height - (box.bottom - box.top);
      if (difference == 0 || request + difference <= 0) return;
      request += difference;
      SendMessageA(handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
    }
  }

  InputSink& input_;
  std::vector<std::string> items_;
};

// ----- rich text -----

class RichTextPeer : public ControlPeer {
 public:
  // Created at its table box of the base DPI until the backend places it: a rich-edit control
  // wraps its whole text again at every change, and the markup streamed in here and the font set
  // over it later would each be wrapped into a width of zero, a word to a line (about 100 ms of
  // the wizard's start under Wine, and 5 MiB).
  RichTextPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(
            control,
            NewControl(RICHEDIT_CLASSA,
                       WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                       WS_EX_CLIENTEDGE, parent, ui::TablePlace(control.def(), ui::kBaseDpi)),
            kit, FontOf(control, kit)),
        baseFont_(*FontOf(control, kit)) {}

  void Sync() override {
    SyncState();
    const COLORREF color = FieldColor(control());
    if (color != color_) {
      color_ = color;
      SendMessageA(handle(), EM_SETBKGNDCOLOR, 0, color);
    }
    if (control().text() != markup_) {
      markup_ = control().text();
      if (dpi() > 0) StreamIn();
    }
  }

 protected:
  // The font of a DPI is set on the whole text (WM_SETFONT), which would leave the markup's own
  // bold and sizes flat: the markup is streamed in after it, once the first DPI is known (so
  // once at the start) and again at each change.
  void DpiChanged() override {
    if (!markup_.empty()) StreamIn();
  }

 private:
  struct Reader {
    std::string_view rest;
  };

  static ::DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buffer, ::LONG size, ::LONG* done) {
    auto& reader = *reinterpret_cast<Reader*>(cookie);
    const std::size_t n = std::min(reader.rest.size(), static_cast<std::size_t>(size));
    std::copy_n(reader.rest.data(), n, buffer);
    reader.rest.remove_prefix(n);
    *done = static_cast<::LONG>(n);
    return 0;
  }

  // The base font holds wherever the markup names no font or size of its own.
  void SetBaseFont() {
    CHARFORMAT2A format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC;
    format.yHeight = static_cast<::LONG>(std::lround(baseFont_.points * 20));
    format.dwEffects = baseFont_.bold ? CFE_BOLD : 0;
    lstrcpynA(format.szFaceName, baseFont_.face.c_str(), LF_FACESIZE);
    SendMessageA(handle(), EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  }

  void StreamIn() {
    SetWindowTextA(handle(), "");
    SetBaseFont();
    Reader reader{markup_};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&reader);
    stream.pfnCallback = &RichTextPeer::Read;
    // Markup that is no rich text is shown as it stands.
    const bool rich = markup_.rfind("{\\rtf", 0) == 0;
    SendMessageA(handle(), EM_STREAMIN, rich ? SF_RTF : SF_TEXT, reinterpret_cast<LPARAM>(&stream));
    SendMessageA(handle(), EM_SETSEL, 0, 0);
    SendMessageA(handle(), WM_VSCROLL, SB_TOP, 0);
  }

  ui::Font baseFont_;
  COLORREF color_ = CLR_INVALID;
  std::string markup_;
};

// ----- progress bar -----

class ProgressPeer : public ControlPeer {
 public:
  ProgressPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl(PROGRESS_CLASSA, 0, 0, parent), kit, nullptr) {}

  void Sync() override {
    SyncState();
    const int max = std::max(control().max(), 1);
    if (max != max_) {
      max_ = max;
      SendMessageA(handle(), PBM_SETRANGE32, 0, max);
    }
    SendMessageA(handle(), PBM_SETPOS, static_cast<WPARAM>(control().value()), 0);
  }

 private:
  int max_ = 0;
};

// ----- picture -----

// The picture fills its box, scaled from its pixels with a smooth filter whenever the box takes
// another size (a DPI change).
class PicturePeer : public ControlPeer {
 public:
  PicturePeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl("STATIC", SS_OWNERDRAW, 0, parent), kit, nullptr),
        background_(ContainerColor(control)),
        source_(ui::ReadBitmapFile(ui::ResourceBytes(control.def().text))) {}

  ~PicturePeer() override {
    if (bitmap_) DeleteObject(bitmap_);
  }

  void Sync() override { SyncState(); }

  void Place(const ui::PixelBox& box) override {
    ControlPeer::Place(box);
    if (bitmap_ && box.width == size_.width && box.height == size_.height) return;
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = BitmapOf(ui::Resample(source_, box.width, box.height));
    size_ = {box.width, box.height};
    InvalidateRect(handle(), nullptr, FALSE);
  }

  void Draw(const DRAWITEMSTRUCT& item) override {
    if (!bitmap_) {
      FillRect(item.hDC, &item.rcItem, look().Brush(background_));
      return;
    }
    HDC memory = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(memory, bitmap_);
    BitBlt(item.hDC, 0, 0, size_.width, size_.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }

 private:
  COLORREF background_;
  ui::Pixels source_;
  HBITMAP bitmap_ = nullptr;
  ui::TextSize size_;
};

// ----- line -----

// A line's place is the box its pen covers (ui::TablePlace); it is drawn from its end points
// at the window's DPI.
class LinePeer : public ControlPeer {
 public:
  LinePeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl("STATIC", SS_OWNERDRAW, 0, parent), kit, nullptr) {}

  void Sync() override { SyncState(); }

  // A straight line fills its whole box, as the Windows pen draws it: width pixels below or
  // right of the line, end point excluded.
  void Draw(const DRAWITEMSTRUCT& item) override {
    const ui::ControlDef& def = control().def();
    const COLORREF color = ToColorRef(def.lineColor);
    if (def.left == def.width || def.top == def.height) {
      FillRect(item.hDC, &item.rcItem, look().Brush(color));
      return;
    }
    const ui::PixelBox box = ui::TablePlace(def, dpi());
    const int pen = std::max(1, MulDiv(def.lineWidthPixels, dpi(), ui::kBaseDpi));
    HPEN handle = CreatePen(PS_SOLID, pen, color);
    HGDIOBJ old = SelectObject(item.hDC, handle);
    MoveToEx(item.hDC, ui::TwipsToPixels(def.left, dpi()) - box.left,
             ui::TwipsToPixels(def.top, dpi()) - box.top, nullptr);
    LineTo(item.hDC, ui::TwipsToPixels(def.width, dpi()) - box.left,
           ui::TwipsToPixels(def.height, dpi()) - box.top);
    SelectObject(item.hDC, old);
    DeleteObject(handle);
  }
};

std::unique_ptr<ControlPeer> MakePeer(ui::Control& control, HWND parent, PeerKit& kit) {
  switch (control.kind()) {
    case ui::Kind::Frame:
      return std::make_unique<FramePeer>(control, parent, kit);
    case ui::Kind::Label:
      return std::make_unique<LabelPeer>(control, parent, kit);
    case ui::Kind::PushButton:
      return std::make_unique<PushButtonPeer>(control, parent, kit);
    case ui::Kind::OptionButton:
      return std::make_unique<OptionPeer>(control, parent, kit);
    case ui::Kind::TextBox:
      return std::make_unique<TextBoxPeer>(control, parent, kit);
    case ui::Kind::DriveList:
      return std::make_unique<DriveListPeer>(control, parent, kit);
    case ui::Kind::RichText:
      return std::make_unique<RichTextPeer>(control, parent, kit);
    case ui::Kind::ProgressBar:
      return std::make_unique<ProgressPeer>(control, parent, kit);
    case ui::Kind::Picture:
      return std::make_unique<PicturePeer>(control, parent, kit);
    case ui::Kind::Line:
      return std::make_unique<LinePeer>(control, parent, kit);
  }
  return nullptr;
}

}  // namespace

void ControlPeer::ApplyDpi(int dpi) {
  dpi_ = dpi;
  if (modelFont_) {
    font_ = look_.Font(*modelFont_, dpi);
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  DpiChanged();
}

void ControlPeer::Place(const ui::PixelBox& box) {
  SetWindowPos(handle_, nullptr, box.left, box.top, box.width, box.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// As the control draws it: a label's lines broken at words (DrawText is what static controls
// draw with), an option button's one line after its circle; '&' marks an access key in both.
ui::TextSize ControlPeer::MeasureCaption(int wrapWidth) const {
  HDC dc = GetDC(handle_);
  HGDIOBJ old =
      SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  RECT text{0, 0, std::max(wrapWidth, 0), 0};
  const std::string& caption = control_.text();
  if (!caption.empty()) {
    DrawTextA(dc, caption.c_str(), -1, &text,
              DT_CALCRECT | DT_EXPANDTABS | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  } else {
    text.right = 0;
  }
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  ui::TextSize size{
      static_cast<int>(text.right - text.left),
      std::max(static_cast<int>(text.bottom - text.top), static_cast<int>(metrics.tmHeight))};
  if (control_.kind() == ui::Kind::OptionButton) size.width += OptionGlyphWidth(dpi_);
  return size;
}

void ControlPeer::SyncState() const {
  const bool visible = (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
  if (control_.visible() != visible) ShowWindow(handle_, control_.visible() ? SW_SHOWNA : SW_HIDE);
  if (control_.enabled() != (IsWindowEnabled(handle_) != FALSE)) {
    EnableWindow(handle_, control_.enabled() ? TRUE : FALSE);
  }
}

std::unique_ptr<ControlPeer> CreatePeer(ui::Control& control, HWND parent, PeerKit& kit) {
  std::unique_ptr<ControlPeer> peer = MakePeer(control, parent, kit);
  if (!peer || !peer->handle()) {
    throw Error("Create the control", control.name(), GetLastError());
  }
  peer->Sync();
  return peer;
}

COLORREF ContainerColor(const ui::Control& control) {
  const ui::Control* container = control.container();
  return ToColorRef(container ? container->backColor() : ui::kColorWindowDefault);
}

}  // namespace platform::win32
