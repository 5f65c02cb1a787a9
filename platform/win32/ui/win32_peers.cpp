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

#include "platform/error.h"

namespace platform::win32 {

namespace {

struct Box {
  int x, y, w, h;
};

Box PlaceOf(const ui::ControlDef& def, const Look& look) {
  return {look.PixelsX(def.left), look.PixelsY(def.top), look.PixelsX(def.width),
          look.PixelsY(def.height)};
}

const ui::Font& FontOf(const ui::Control& control, const PeerKit& kit) {
  return control.def().font ? *control.def().font : kit.windowFont;
}

HWND NewControl(const char* windowClass, DWORD style, DWORD exStyle, const Box& box, HWND parent,
                HFONT font) {
  HWND handle =
      CreateWindowExA(exStyle, windowClass, "", WS_CHILD | WS_CLIPSIBLINGS | style, box.x, box.y,
                      box.w, box.h, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (handle && font) SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return handle;
}

std::string WindowText(HWND handle) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(handle)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(handle, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Applies a caption only when it changed, so that unchanged syncs cost no repaint.
void SetText(HWND handle, const std::string& text) {
  if (WindowText(handle) != text) SetWindowTextA(handle, text.c_str());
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
      : ControlPeer(control, NewControl(kFrameClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                                        PlaceOf(control.def(), kit.look), parent, nullptr)),
        look_(kit.look),
        // A frame's border starts half a text line down, where its caption would sit.
        borderTop_(kit.look.PointsToPixels(FontOf(control, kit).points) / 2) {}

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
    FillRect(dc, &area, look_.Brush(color_));
    if (!control().def().border) return;
    area.top += borderTop_;
    DrawEdge(dc, &area, EDGE_ETCHED, BF_RECT);
  }

 private:
  Look& look_;
  int borderTop_;
  COLORREF color_ = CLR_INVALID;
};

// ----- label -----

class LabelPeer : public ControlPeer {
 public:
  LabelPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl("STATIC", StyleOf(control.def()), 0,
                                        PlaceOf(control.def(), kit.look), parent,
                                        kit.look.Font(FontOf(control, kit)))),
        look_(kit.look),
        font_(kit.look.Font(FontOf(control, kit))) {}

  void Sync() override {
    SyncState();
    const COLORREF color = BackColor();
    const bool recolored = color != color_;
    color_ = color;
    if (WindowText(handle()) != control().text()) {
      SetWindowTextA(handle(), control().text().c_str());
      if (control().def().autoSize) FitToText();
    } else if (recolored) {
      InvalidateRect(handle(), nullptr, TRUE);
    }
  }

  HBRUSH Colors(HDC dc) override {
    if (control().def().transparent) SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, color_);
    return look_.Brush(color_);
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

  void FitToText() {
    RECT box;
    GetWindowRect(handle(), &box);
    const bool wraps = control().def().wordWrap;
    RECT text{0, 0, wraps ? box.right - box.left : 0, 0};
    HDC dc = GetDC(handle());
    HGDIOBJ old = SelectObject(dc, font_);
    DrawTextA(dc, control().text().c_str(), -1, &text,
              DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : 0));
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(handle(), dc);
    const int width = std::max<int>(text.right - text.left, 1);
    const int height = std::max<int>(text.bottom - text.top, metrics.tmHeight);
    SetWindowPos(handle(), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  Look& look_;
  HFONT font_;
  COLORREF color_ = CLR_INVALID;
};

// ----- push and option buttons -----

// A button whose press is reported to the model as a click; the model decides what follows.
class ButtonPeer : public ControlPeer {
 public:
  ButtonPeer(ui::Control& control, HWND parent, PeerKit& kit, DWORD style)
      : ControlPeer(control,
                    NewControl("BUTTON", WS_TABSTOP | style, 0, PlaceOf(control.def(), kit.look),
                               parent, kit.look.Font(FontOf(control, kit)))),
        look_(kit.look),
        input_(kit.input) {}

  void Sync() override {
    SyncState();
    SetText(handle(), control().text());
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
    return look_.Brush(color);
  }

 protected:
  virtual void SyncValue() {}

 private:
  Look& look_;
  InputSink& input_;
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
      : ControlPeer(control, NewControl("EDIT", WS_TABSTOP | ES_AUTOHSCROLL,
                                        control.def().border ? WS_EX_CLIENTEDGE : 0,
                                        PlaceOf(control.def(), kit.look), parent,
                                        kit.look.Font(FontOf(control, kit)))),
        look_(kit.look),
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
    return look_.Brush(color);
  }

 private:
  Look& look_;
  InputSink& input_;
  bool syncing_ = false;
};

// ----- drive list -----

class DriveListPeer : public ControlPeer {
 public:
  DriveListPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl("COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                                        DroppedBox(control, kit.look), parent,
                                        kit.look.Font(FontOf(control, kit)))),
        look_(kit.look),
        input_(kit.input) {
    FitClosedHeight(kit.look.PixelsY(control.def().height));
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
    return look_.Brush(color);
  }

  bool WantsKey(WPARAM key) const override {
    return (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) &&
           SendMessageA(handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
  }

 private:
  // A drop-down list's window height includes its open list.
  static Box DroppedBox(const ui::Control& control, const Look& look) {
    constexpr int kListTwips = 8 * 240;  // about eight drives
    Box box = PlaceOf(control.def(), look);
    box.h += look.PixelsY(kListTwips);
    return box;
  }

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

  Look& look_;
  InputSink& input_;
  std::vector<std::string> items_;
};

// ----- rich text -----

class RichTextPeer : public ControlPeer {
 public:
  RichTextPeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl(RICHEDIT_CLASSA,
                                        WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                            ES_AUTOVSCROLL,
                                        WS_EX_CLIENTEDGE, PlaceOf(control.def(), kit.look), parent,
                                        kit.look.Font(FontOf(control, kit)))),
        baseFont_(FontOf(control, kit)) {}

  void Sync() override {
    SyncState();
    const COLORREF color = FieldColor(control());
    if (color != color_) {
      color_ = color;
      SendMessageA(handle(), EM_SETBKGNDCOLOR, 0, color);
    }
    if (control().text() != markup_) StreamIn(control().text());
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

  void StreamIn(const std::string& markup) {
    markup_ = markup;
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
      : ControlPeer(control, NewControl(PROGRESS_CLASSA, 0, 0, PlaceOf(control.def(), kit.look),
                                        parent, nullptr)) {}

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

class PicturePeer : public ControlPeer {
 public:
  PicturePeer(ui::Control& control, HWND parent, PeerKit& kit)
      : ControlPeer(control, NewControl("STATIC", SS_OWNERDRAW, 0, PlaceOf(control.def(), kit.look),
                                        parent, nullptr)),
        look_(kit.look),
        background_(ContainerColor(control)),
        bitmap_(kit.pictures.Bitmap(ui::ResourceBytes(control.def().text), background_)) {}

  ~PicturePeer() override {
    if (bitmap_) DeleteObject(bitmap_);
  }

  void Sync() override { SyncState(); }

  // The picture at the top left corner, the container's colour around it.
  void Draw(const DRAWITEMSTRUCT& item) override {
    FillRect(item.hDC, &item.rcItem, look_.Brush(background_));
    if (!bitmap_) return;
    BITMAP size{};
    GetObjectA(bitmap_, sizeof size, &size);
    HDC memory = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(memory, bitmap_);
    BitBlt(item.hDC, 0, 0, std::min<int>(size.bmWidth, item.rcItem.right),
           std::min<int>(size.bmHeight, item.rcItem.bottom), memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }

 private:
  Look& look_;
  COLORREF background_;
  HBITMAP bitmap_;
};

// ----- line -----

class LinePeer : public ControlPeer {
 public:
  LinePeer(ui::Control& control, HWND parent, PeerKit& kit)
      : LinePeer(control, parent, kit, Ends(control.def(), kit.look)) {}

  void Sync() override { SyncState(); }

  // Straight lines are filled exactly: width pixels below or right of the line, end point
  // excluded, as the Windows pen draws them.
  void Draw(const DRAWITEMSTRUCT& item) override {
    const COLORREF color = ToColorRef(control().def().lineColor);
    const int width = Width(control().def());
    const int x1 = ends_.left - origin_.x, y1 = ends_.top - origin_.y;
    const int x2 = ends_.right - origin_.x, y2 = ends_.bottom - origin_.y;
    if (y1 == y2 || x1 == x2) {
      const RECT fill = y1 == y2 ? RECT{std::min(x1, x2), y1, std::max(x1, x2), y1 + width}
                                 : RECT{x1, std::min(y1, y2), x1 + width, std::max(y1, y2)};
      FillRect(item.hDC, &fill, look_.Brush(color));
      return;
    }
    HPEN pen = CreatePen(PS_SOLID, width, color);
    HGDIOBJ old = SelectObject(item.hDC, pen);
    MoveToEx(item.hDC, x1, y1, nullptr);
    LineTo(item.hDC, x2, y2);
    SelectObject(item.hDC, old);
    DeleteObject(pen);
  }

 private:
  static int Width(const ui::ControlDef& def) { return std::max(def.lineWidthPixels, 1); }

  // A line's row holds its end points (x1, y1, x2, y2).
  static RECT Ends(const ui::ControlDef& def, const Look& look) {
    return {look.PixelsX(def.left), look.PixelsY(def.top), look.PixelsX(def.width),
            look.PixelsY(def.height)};
  }

  LinePeer(ui::Control& control, HWND parent, PeerKit& kit, RECT ends)
      : ControlPeer(control, NewControl("STATIC", SS_OWNERDRAW, 0, Bounds(ends, control.def()),
                                        parent, nullptr)),
        look_(kit.look),
        ends_(ends),
        origin_{std::min(ends.left, ends.right), std::min(ends.top, ends.bottom)} {}

  static Box Bounds(const RECT& ends, const ui::ControlDef& def) {
    return {std::min(ends.left, ends.right), std::min(ends.top, ends.bottom),
            std::abs(ends.right - ends.left) + Width(def),
            std::abs(ends.bottom - ends.top) + Width(def)};
  }

  Look& look_;
  RECT ends_;
  POINT origin_;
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
