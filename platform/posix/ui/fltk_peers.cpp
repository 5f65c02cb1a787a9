// The FLTK peers of the model's controls: each mirrors its control and reports the user's input.
#include "fltk_peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fltk_look.h"
#include "platform/ui_resources.h"
#include "rich_text.h"

namespace platform::posix {

namespace {

constexpr int kScrollbarPixels = 16;  // the Windows scroll bar width

struct Box {
  int x, y, w, h;
};

Box PlaceOf(const ui::ControlDef& def, const PeerPlace& place) {
  const ui::PixelBox box = ui::TablePlace(def, ui::kBaseDpi);
  return {place.originX + box.left, place.originY + box.top, box.width, box.height};
}

// A caption's room in the widget's label font: one line, or broken at words into `wrapWidth`.
ui::TextSize MeasureLabel(const Fl_Widget& widget, int wrapWidth) {
  fl_font(widget.labelfont(), widget.labelsize());
  int width = std::max(wrapWidth, 0), height = 0;
  const char* label = widget.label();
  if (label && *label) {
    fl_measure(label, width, height, 0);
  } else {
    width = 0;
  }
  return {width, std::max(height, fl_height())};
}

const ui::Font& FontOf(const ui::Control& control, const PeerPlace& place) {
  return control.def().font ? *control.def().font : *place.windowFont;
}

// Text boxes and rich-text boxes are white unless their row names a colour; the model's
// default colour is the form's.
Fl_Color FieldColor(const ui::Control& control) {
  return control.def().backColor ? ToFltkColor(control.backColor()) : FL_WHITE;
}

// A leaf widget of ours: '&' in its label is an access key (or, escaped, a literal '&'), and
// FLTK's own shortcut matching stays out, since the window handles access keys.
template <class Base>
class LeafWidget : public Base {
 public:
  LeafWidget(const Box& box) : Base(box.x, box.y, box.w, box.h) {
    this->set_flag(Fl_Widget::SHORTCUT_LABEL);
  }
  int handle(int event) override { return event == FL_SHORTCUT ? 0 : Base::handle(event); }
};

template <class Widget>
Widget* NewWidget(const Box& box) {
  return new Widget(box.x, box.y, box.w, box.h);
}

// Applies a label only when it changed, so that unchanged syncs cost no redraw.
void SetLabel(Fl_Widget& widget, const std::string& label) {
  if (widget.label() && label == widget.label()) return;
  widget.copy_label(label.c_str());
}

// ----- frame -----

class FrameWidget : public Fl_Group {
 public:
  FrameWidget(const Box& box, bool border, int borderTop)
      : Fl_Group(box.x, box.y, box.w, box.h), border_(border), borderTop_(borderTop) {
    Fl_Group::box(FL_FLAT_BOX);
    clip_children(1);  // a Windows container clips its controls
    end();
  }

  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) {
      fl_rectf(x(), y(), w(), h(), color());
      // A frame's border starts half a text line down, where its caption would sit.
      if (border_)
        fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + borderTop_, w(), h() - borderTop_, color());
    }
    draw_children();
  }

 private:
  bool border_;
  int borderTop_;
};

class FramePeer : public ControlPeer {
 public:
  FramePeer(ui::Control& control, const PeerPlace& place)
      : ControlPeer(control),
        widget_(new FrameWidget(PlaceOf(control.def(), place), control.def().border,
                                PointsToPixels(FontOf(control, place).points) / 2)) {}
  Fl_Widget* widget() const override { return widget_; }
  Fl_Group* group() const override { return widget_; }
  void Sync() override {
    SyncState(*widget_);
    if (widget_->color() != ToFltkColor(control().backColor())) {
      widget_->color(ToFltkColor(control().backColor()));
      widget_->redraw();
    }
  }

 private:
  FrameWidget* widget_;
};

// ----- label -----

// Text from the box's very edge: FLTK would indent a left-aligned label by 3 pixels.
class LabelWidget : public LeafWidget<Fl_Box> {
 public:
  using LeafWidget::LeafWidget;
  void draw() override {
    draw_box();
    draw_label(x(), y(), w(), h());
  }
};

class LabelPeer : public ControlPeer {
 public:
  LabelPeer(ui::Control& control, const PeerPlace& place)
      : ControlPeer(control),
        widget_(new LabelWidget(PlaceOf(control.def(), place))),
        placer_(place.placer) {
    const ui::ControlDef& def = control.def();
    const FltkFont font = ToFltkFont(FontOf(control, place));
    widget_->labelfont(font.face);
    widget_->labelsize(font.size);
    // A label wraps within its box, unless it is sized to its text on one line.
    const bool wraps = !def.autoSize || def.wordWrap;
    widget_->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_CLIP |
                   (def.align == ui::Align::Center ? FL_ALIGN_CENTER : FL_ALIGN_LEFT) |
                   (wraps ? FL_ALIGN_WRAP : 0));
    widget_->box(def.transparent ? FL_NO_BOX : FL_FLAT_BOX);
  }
  Fl_Widget* widget() const override { return widget_; }

  void Sync() override {
    SyncState(*widget_);
    const Fl_Color color = ToFltkColor(control().backColor());
    const std::string label = LabelText(UnixLineBreaks(control().text()), true);
    const bool textChanged = !widget_->label() || label != widget_->label();
    if (!textChanged && color == widget_->color()) return;
    RepaintArea();  // what the old text covered, a transparent label's container repaints
    widget_->color(color);
    if (textChanged) {
      widget_->copy_label(label.c_str());
      if (placer_) placer_->Fit(*this);
    }
    RepaintArea();
  }

  ui::TextSize MeasureCaption(int wrapWidth) const override {
    return MeasureLabel(*widget_, wrapWidth);
  }

 private:
  void RepaintArea() const {
    if (Fl_Window* window = widget_->window()) {
      window->damage(FL_DAMAGE_ALL, widget_->x(), widget_->y(), widget_->w(), widget_->h());
    }
  }

  Fl_Box* widget_;
  Placer* placer_;
};

// ----- push button -----

class ButtonWidget : public LeafWidget<Fl_Button> {
 public:
  ButtonWidget(const Box& box, bool isDefault) : LeafWidget(box), isDefault_(isDefault) {}

  void draw() override {
    int X = x(), Y = y(), W = w(), H = h();
    if (isDefault_) {  // the default button wears a black outline
      fl_rect(X, Y, W, H, active_r() ? FL_BLACK : fl_inactive(FL_BLACK));
      ++X, ++Y, W -= 2, H -= 2;
    }
    const bool down = value() != 0;
    draw_box(down ? FL_DOWN_BOX : FL_UP_BOX, X, Y, W, H, color());
    const int shift = down ? 1 : 0;
    draw_label(X + shift, Y + shift, W, H);
    if (Fl::focus() == this) draw_focus(FL_UP_BOX, X + 1, Y + 1, W - 2, H - 2);
  }

 private:
  bool isDefault_;
};

// A button-like control: a labelled widget whose press is reported to the model as a click.
template <typename Widget>
class ClickablePeer : public ControlPeer {
 public:
  ClickablePeer(ui::Control& control, Widget* widget, const PeerPlace& place, InputSink& input)
      : ControlPeer(control), widget_(widget), input_(input) {
    const FltkFont font = ToFltkFont(FontOf(control, place));
    widget_->labelfont(font.face);
    widget_->labelsize(font.size);
    widget_->callback(&ClickablePeer::Pressed, this);
  }
  Fl_Widget* widget() const override { return widget_; }
  bool focusable() const override { return true; }

  void Sync() override {
    SyncState(*widget_);
    widget_->color(ToFltkColor(control().backColor()));
    SetLabel(*widget_, LabelText(control().text(), true));
    SyncValue();
    widget_->redraw();
  }

 protected:
  virtual void SyncValue() {}
  Widget* widget_;

 private:
  static void Pressed(Fl_Widget*, void* self) {
    auto& peer = *static_cast<ClickablePeer*>(self);
    ui::Control& control = peer.control();
    peer.input_.Deliver([&control] { control.Click(); });
  }

  InputSink& input_;
};

class PushButtonPeer : public ClickablePeer<ButtonWidget> {
 public:
  PushButtonPeer(ui::Control& control, const PeerPlace& place, InputSink& input)
      : ClickablePeer(control,
                      new ButtonWidget(PlaceOf(control.def(), place), control.def().isDefault),
                      place, input) {}
};

// ----- option button -----

// Never changes its own state: a click is reported, and the model selects.
class OptionWidget : public LeafWidget<Fl_Round_Button> {
 public:
  using LeafWidget::LeafWidget;

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        if (Fl::visible_focus()) take_focus();
        return 1;
      case FL_DRAG:
        return 1;
      case FL_RELEASE:
        if (Fl::event_inside(this)) do_callback();
        return 1;
      case FL_KEYBOARD:
        if (Fl::focus() == this && Fl::event_key() == ' ') {
          do_callback();
          return 1;
        }
        return 0;
      default:
        return LeafWidget::handle(event);
    }
  }
};

// The model decides the selection; the peer only mirrors it.
class OptionPeer : public ClickablePeer<OptionWidget> {
 public:
  OptionPeer(ui::Control& control, const PeerPlace& place, InputSink& input)
      : ClickablePeer(control, new OptionWidget(PlaceOf(control.def(), place)), place, input),
        glyphWidth_(GlyphWidth(widget_->h())) {
    widget_->box(FL_FLAT_BOX);
    widget_->selection_color(FL_BLACK);
  }

  // The caption starts after the circle, which FLTK sizes from the button's height.
  ui::TextSize MeasureCaption(int /*wrapWidth*/) const override {
    ui::TextSize size = MeasureLabel(*widget_, 0);
    size.width += glyphWidth_;
    return size;
  }

 private:
  static int GlyphWidth(int height) { return height + height / 6 + 2; }
  void SyncValue() override { widget_->value(control().selected() ? 1 : 0); }

  int glyphWidth_;
};

// ----- text box -----

class TextBoxPeer : public ControlPeer {
 public:
  TextBoxPeer(ui::Control& control, const PeerPlace& place, InputSink& input)
      : ControlPeer(control),
        widget_(new LeafWidget<Fl_Input>(PlaceOf(control.def(), place))),
        input_(input) {
    const FltkFont font = ToFltkFont(FontOf(control, place));
    widget_->textfont(font.face);
    widget_->textsize(font.size);
    widget_->box(control.def().border ? FL_DOWN_BOX : FL_FLAT_BOX);
    widget_->when(FL_WHEN_CHANGED);
    widget_->callback(&TextBoxPeer::Edited, this);
  }
  Fl_Widget* widget() const override { return widget_; }
  bool focusable() const override { return true; }

  void Sync() override {
    SyncState(*widget_);
    widget_->color(FieldColor(control()));
    // Rewriting an unchanged text would move the user's cursor.
    if (control().text() != widget_->value()) widget_->value(control().text().c_str());
    widget_->redraw();
  }

 private:
  static void Edited(Fl_Widget*, void* self) {
    auto& peer = *static_cast<TextBoxPeer*>(self);
    ui::Control& control = peer.control();
    std::string text = peer.widget_->value();
    peer.input_.Deliver([&control, &text] { control.SetText(std::move(text)); });
  }

  Fl_Input* widget_;
  InputSink& input_;
};

// ----- drive list -----

// A closed drop-down list of the system's: Up and Left choose the item before, Down and Right the
// one after, without wrapping; FLTK's list would hand the focus on instead.
class DriveListWidget : public LeafWidget<Fl_Choice> {
 public:
  using LeafWidget::LeafWidget;

  int handle(int event) override {
    if (event != FL_KEYBOARD || Fl::focus() != this ||
        (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
      return LeafWidget::handle(event);
    }
    int step = 0;
    switch (Fl::event_key()) {
      case FL_Up:
      case FL_Left:
        step = -1;
        break;
      case FL_Down:
      case FL_Right:
        step = 1;
        break;
      default:
        return LeafWidget::handle(event);
    }
    const int next = value() + step;
    if (value() >= 0 && next >= 0 && next < size() - 1) {  // size() counts the menu's end mark
      value(next);
      do_callback();
    }
    return 1;
  }
};

class DriveListPeer : public ControlPeer {
 public:
  DriveListPeer(ui::Control& control, const PeerPlace& place, InputSink& input)
      : ControlPeer(control),
        widget_(new DriveListWidget(PlaceOf(control.def(), place))),
        input_(input),
        font_(ToFltkFont(FontOf(control, place))) {
    widget_->textfont(font_.face);
    widget_->textsize(font_.size);
    widget_->down_box(FL_BORDER_BOX);
    widget_->callback(&DriveListPeer::Chosen, this);
  }
  Fl_Widget* widget() const override { return widget_; }
  bool focusable() const override { return true; }

  void Sync() override {
    SyncState(*widget_);
    widget_->color(ToFltkColor(control().backColor()));
    if (control().items() != items_) RebuildMenu();
    const auto current = std::find(items_.begin(), items_.end(), control().drive());
    if (current == items_.end()) {
      widget_->value(static_cast<const Fl_Menu_Item*>(nullptr));
    } else {
      widget_->value(static_cast<int>(current - items_.begin()));
    }
    widget_->redraw();
  }

 private:
  void RebuildMenu() {
    items_ = control().items();
    labels_.clear();
    for (const std::string& item : items_) labels_.push_back(LabelText(item, false));
    menu_.clear();
    for (const std::string& label : labels_) {
      menu_.push_back({label.c_str(), 0, nullptr, nullptr, 0, FL_NORMAL_LABEL, font_.face,
                       font_.size, FL_FOREGROUND_COLOR});
    }
    menu_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    widget_->menu(menu_.data());
  }

  static void Chosen(Fl_Widget*, void* self) {
    auto& peer = *static_cast<DriveListPeer*>(self);
    const Fl_Menu_Item* chosen = peer.widget_->mvalue();
    if (!chosen) return;
    const std::string drive = peer.items_.at(static_cast<std::size_t>(chosen - peer.menu_.data()));
    ui::Control& control = peer.control();
    peer.input_.Deliver([&control, &drive] { control.SetDrive(drive); });
    peer.Sync();  // the model may have refused the choice
  }

  Fl_Choice* widget_;
  InputSink& input_;
  FltkFont font_;
  std::vector<std::string> items_;
  std::vector<std::string> labels_;  // the menu points into these
  std::vector<Fl_Menu_Item> menu_;
};

// ----- rich text -----

// Tells its peer when it comes into view, so that the text is laid out only once it is seen.
class RichTextWidget : public LeafWidget<Fl_Text_Display> {
 public:
  RichTextWidget(const Box& box, std::function<void()> shown)
      : LeafWidget(box), shown_(std::move(shown)) {}
  int handle(int event) override {
    if (event == FL_SHOW) shown_();
    return LeafWidget::handle(event);
  }

 private:
  std::function<void()> shown_;
};

class RichTextPeer : public ControlPeer {
 public:
  RichTextPeer(ui::Control& control, const PeerPlace& place)
      : ControlPeer(control),
        widget_(new RichTextWidget(PlaceOf(control.def(), place), [this] { RenderIfShown(); })),
        baseFont_(FontOf(control, place)) {
    widget_->buffer(&text_);
    widget_->box(FL_DOWN_BOX);
    widget_->scrollbar_width(kScrollbarPixels);
    widget_->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
    const FltkFont font = ToFltkFont(baseFont_);
    widget_->textfont(font.face);
    widget_->textsize(font.size);
  }
  Fl_Widget* widget() const override { return widget_; }
  bool focusable() const override { return true; }

  void Sync() override {
    SyncState(*widget_);
    widget_->color(FieldColor(control()));
    RenderIfShown();
    widget_->redraw();
  }

 private:
  // Parsing and laying out a long text (a license) costs the window's start-up more than all
  // its other controls: a box on a page not yet shown waits until the page is.
  void RenderIfShown() {
    if (widget_->visible_r() && control().text() != markup_) Render(control().text());
  }

  // Each distinct formatting gets a style letter, starting at 'A'.
  static char StyleOf(const ui::RichRun& run, const ui::Font& base,
                      std::vector<Fl_Text_Display::Style_Table_Entry>& styles) {
    const double points = run.halfPoints > 0 ? run.halfPoints / 2.0 : base.points;
    const FltkFont font = ToFltkFont(base, base.bold || run.bold, run.italic, points);
    for (std::size_t i = 0; i < styles.size(); ++i) {
      if (styles[i].font == font.face && styles[i].size == font.size) {
        return static_cast<char>('A' + i);
      }
    }
    styles.push_back({FL_BLACK, font.face, font.size, 0});
    return static_cast<char>('A' + styles.size() - 1);
  }

  void Render(const std::string& markup) {
    markup_ = markup;
    std::vector<Fl_Text_Display::Style_Table_Entry> styles;
    std::string text, style;
    const ui::RichRun plain{};
    bool first = true;
    for (const ui::RichParagraph& paragraph : ui::ReadRichText(markup)) {
      if (!first) {
        text += '\n';
        style +=
            StyleOf(paragraph.runs.empty() ? plain : paragraph.runs.front(), baseFont_, styles);
      }
      first = false;
      for (const ui::RichRun& run : paragraph.runs) {
        text += run.text;
        style.append(run.text.size(), StyleOf(run, baseFont_, styles));
      }
    }
    if (styles.empty()) StyleOf(plain, baseFont_, styles);
    // The styles must match the new text before the display lays it out: the style buffer
    // does not notify the display, the text buffer does.
    styleBuffer_.text(style.c_str());
    styles_ = std::move(styles);
    widget_->highlight_data(&styleBuffer_, styles_.data(), static_cast<int>(styles_.size()), 'A',
                            nullptr, nullptr);
    text_.text(text.c_str());
  }

  Fl_Text_Display* widget_;
  ui::Font baseFont_;
  // Outlive the widget: the window, and with it the widget, goes before the peers.
  Fl_Text_Buffer text_;
  Fl_Text_Buffer styleBuffer_;
  std::vector<Fl_Text_Display::Style_Table_Entry> styles_;
  std::string markup_;
};

// ----- progress bar -----

class ProgressPeer : public ControlPeer {
 public:
  ProgressPeer(ui::Control& control, const PeerPlace& place)
      : ControlPeer(control), widget_(NewWidget<Fl_Progress>(PlaceOf(control.def(), place))) {
    widget_->box(FL_THIN_DOWN_BOX);
    widget_->color(ToFltkColor(ui::kColorButtonFace));
    widget_->selection_color(fl_rgb_color(0, 0, 128));  // the classic highlight blue
  }
  Fl_Widget* widget() const override { return widget_; }

  void Sync() override {
    SyncState(*widget_);
    widget_->minimum(0);
    widget_->maximum(static_cast<float>(std::max(control().max(), 1)));
    widget_->value(static_cast<float>(control().value()));
  }

 private:
  Fl_Progress* widget_;
};

// ----- picture -----

class PicturePeer : public ControlPeer {
 public:
  PicturePeer(ui::Control& control, const PeerPlace& place)
      : ControlPeer(control), widget_(NewWidget<Fl_Box>(PlaceOf(control.def(), place))) {
    widget_->box(FL_NO_BOX);
    widget_->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    const std::string_view png = ui::ResourceBytes(control.def().text);
    if (!png.empty()) {
      image_ = std::make_unique<Fl_PNG_Image>(control.def().text.c_str(),
                                              reinterpret_cast<const unsigned char*>(png.data()),
                                              static_cast<int>(png.size()));
      if (image_->w() > 0 && image_->h() > 0) widget_->image(image_.get());
    }
  }
  Fl_Widget* widget() const override { return widget_; }
  void Sync() override { SyncState(*widget_); }

 private:
  Fl_Box* widget_;
  std::unique_ptr<Fl_PNG_Image> image_;
};

// ----- line -----

class LineWidget : public Fl_Widget {
 public:
  LineWidget(int x1, int y1, int x2, int y2, int width)
      : Fl_Widget(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + width,
                  std::abs(y2 - y1) + width),
        x1_(x1),
        y1_(y1),
        x2_(x2),
        y2_(y2),
        width_(width) {
    box(FL_NO_BOX);
    clear_visible_focus();
  }

  void draw() override {
    // Straight lines are filled exactly: width pixels below or right of the line, end point
    // excluded, as the Windows pen draws them.
    if (y1_ == y2_) {
      fl_rectf(std::min(x1_, x2_), y1_, std::abs(x2_ - x1_), width_, color());
    } else if (x1_ == x2_) {
      fl_rectf(x1_, std::min(y1_, y2_), width_, std::abs(y2_ - y1_), color());
    } else {
      fl_color(color());
      fl_line_style(FL_SOLID | FL_CAP_FLAT, width_);
      fl_line(x1_, y1_, x2_, y2_);
      fl_line_style(0);
    }
  }

 private:
  int x1_, y1_, x2_, y2_, width_;
};

class LinePeer : public ControlPeer {
 public:
  LinePeer(ui::Control& control, const PeerPlace& place) : ControlPeer(control) {
    const ui::ControlDef& def = control.def();
    widget_ = new LineWidget(
        place.originX + TwipsToPixels(def.left), place.originY + TwipsToPixels(def.top),
        place.originX + TwipsToPixels(def.width), place.originY + TwipsToPixels(def.height),
        std::max(def.lineWidthPixels, 1));
    widget_->color(ToFltkColor(def.lineColor));
  }
  Fl_Widget* widget() const override { return widget_; }
  void Sync() override { SyncState(*widget_); }

 private:
  LineWidget* widget_;
};

std::unique_ptr<ControlPeer> MakePeer(ui::Control& control, const PeerPlace& place,
                                      InputSink& input) {
  switch (control.kind()) {
    case ui::Kind::Frame:
      return std::make_unique<FramePeer>(control, place);
    case ui::Kind::Label:
      return std::make_unique<LabelPeer>(control, place);
    case ui::Kind::PushButton:
      return std::make_unique<PushButtonPeer>(control, place, input);
    case ui::Kind::OptionButton:
      return std::make_unique<OptionPeer>(control, place, input);
    case ui::Kind::TextBox:
      return std::make_unique<TextBoxPeer>(control, place, input);
    case ui::Kind::DriveList:
      return std::make_unique<DriveListPeer>(control, place, input);
    case ui::Kind::RichText:
      return std::make_unique<RichTextPeer>(control, place);
    case ui::Kind::ProgressBar:
      return std::make_unique<ProgressPeer>(control, place);
    case ui::Kind::Picture:
      return std::make_unique<PicturePeer>(control, place);
    case ui::Kind::Line:
      return std::make_unique<LinePeer>(control, place);
  }
  return nullptr;
}

}  // namespace

void ControlPeer::SyncState(Fl_Widget& widget) const {
  if (control_.visible() && !widget.visible()) widget.show();
  if (!control_.visible() && widget.visible()) widget.hide();
  if (control_.enabled() && !widget.active()) widget.activate();
  if (!control_.enabled() && widget.active()) widget.deactivate();
}

std::unique_ptr<ControlPeer> CreatePeer(ui::Control& control, const PeerPlace& place,
                                        InputSink& input) {
  Fl_Group::current(nullptr);  // widgets go exactly where we add them
  std::unique_ptr<ControlPeer> peer = MakePeer(control, place, input);
  place.parent->add(peer->widget());
  peer->Sync();
  return peer;
}

int TwipsToPixels(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / ui::kTwipsPerPixel));
}

}  // namespace platform::posix
