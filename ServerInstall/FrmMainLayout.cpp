// The wizard window's layout: one row per control, positions in twips.
#include "FrmMainLayout.h"

namespace zenlo {

using platform::ui::Align;
using platform::ui::ControlDef;
using platform::ui::Font;
using platform::ui::kColorGrey;
using platform::ui::kColorWhite;
using platform::ui::Kind;

namespace {

// Only the two heading fonts pass true as their third value. The license font matches the window's
// own font set in FrmMainWindowDef.
const Font kPageHeadingFont{"Tahoma", 9.75, true};
const Font kWelcomeHeadingFont{"Tahoma", 11.25, true};
const Font kLicenseFont{"Tahoma", 9.75, false};
const Font kEntryFont{"Tahoma", 9.0, false};

// The doubled spaces are part of the shown text; Label1 wraps it within 4320 twips.
constexpr char kWelcomeText[] =
    "This will install the server side of  Zenlo 2.8 Network Version. Please make sure that you "
    "have enough disk space  available  and  you are  not  running any other applications and "
    "click 'Next' to continue.";
// Its mention of Back and Cancel matches the captions of CmdBack and CmdCancel in the button row.
constexpr char kBeginInstallDescription[] =
    "If you want to review or change any of your installation settings, click Back. Click "
    "Cancel to exit the wizard.";

// Rows are filled field by field so that each reads like the window's control table.
ControlDef Row(const char* name, Kind kind, const char* container, int left, int top, int width,
               int height, const char* text, int tabIndex) {
  // Every field not set here keeps the default of a plain ControlDef, and each one-field helper
  // below changes a single setting.
  ControlDef row;
  row.name = name;
  row.kind = kind;
  row.container = container;
  row.left = left;
  row.top = top;
  row.width = width;
  row.height = height;
  row.text = text;
  row.tabIndex = tabIndex;
  return row;
}

// Each helper takes the row by value and returns the changed copy, so the helpers nest in any
// order, as in Hidden(Borderless(...)) for the progress frame. CmdBack starts disabled because
// page 0 has nothing before it.
ControlDef Disabled(ControlDef row) {
  row.enabled = false;
  return row;
}

ControlDef Hidden(ControlDef row) {
  row.visible = false;
  return row;
}

// CmdNext is the only default button. Next changes its caption to kFinishCaption on the last page,
// and Back restores kNextCaption.
ControlDef DefaultButton(ControlDef row) {
  row.isDefault = true;
  return row;
}

ControlDef Borderless(ControlDef row) {
  row.border = false;
  return row;
}

// Only page 0 and its inner frame are white; the other pages keep the default colour.
ControlDef White(ControlDef row) {
  row.backColor = kColorWhite;
  return row;
}

ControlDef WithFont(ControlDef row, const Font& font) {
  row.font = font;
  return row;
}

ControlDef Transparent(ControlDef row) {
  row.transparent = true;
  return row;
}

ControlDef SizedToText(ControlDef row) {
  row.autoSize = true;
  return row;
}

ControlDef Wrapped(ControlDef row) {
  row.wordWrap = true;
  return row;
}

ControlDef Centred(ControlDef row) {
  row.align = Align::Center;
  return row;
}

// Each wrapped helper sets a different field, so the order of nesting does not change the result.
ControlDef PageHeading(ControlDef row) {
  return Transparent(SizedToText(WithFont(std::move(row), kPageHeadingFont)));
}

// A line's row holds its end points (x1, y1, x2, y2) in place of position and size.
ControlDef LineRow(const char* name, int x1, int y1, int x2, int y2, std::uint32_t color,
                   int widthPixels) {
  // The end points go into the position and size fields. Line1 runs from (15, 3750) to (6900,
  // 3750), along the pages' bottom edge. Line2 lies 15 twips lower, in white and two pixels wide,
  // and together they draw the etched rule.
  ControlDef row = Row(name, Kind::Line, "", x1, y1, x2, y2, "", -1);
  row.lineColor = color;
  row.lineWidthPixels = widthPixels;
  return row;
}

std::vector<ControlDef> BuildLayout() {
  // Contained controls count their positions from their container, which is why FraWizardSub(0)
  // can sit at -45. The four pages share 0,0 and 6945 by 3750 twips and overlap, so only the page
  // that ShowPage leaves visible is seen. The buttons stand 1125 twips apart at top 3825, and
  // CmdNext has tab index 0. TxtLicense gets the resource name here; the FrmMain constructor
  // replaces it with the resource's markup when that is not empty.
  return {
      // The button row below the pages.
      Row(control::kCmdHelp, Kind::PushButton, "", 345, 3825, 1035, 330, "&Help", 3),
      Disabled(Row(control::kCmdBack, Kind::PushButton, "", 3525, 3825, 1035, 330, "< &Back", 1)),
      DefaultButton(
          Row(control::kCmdNext, Kind::PushButton, "", 4650, 3825, 1035, 330, kNextCaption, 0)),
      Row(control::kCmdCancel, Kind::PushButton, "", 5775, 3825, 1035, 330, "&Cancel", 2),

      // Page 0: welcome.
      White(Borderless(Row("FraWizard(0)", Kind::Frame, "", 0, 0, 6945, 3750, "", 14))),
      Row("ImgPicture", Kind::Picture, "FraWizard(0)", 0, 0, 2070, 3750, kBannerResource, -1),
      // Its top edge lies above the page, so only the frame's sides and bottom show.
      White(Row("FraWizardSub(0)", Kind::Frame, "FraWizard(0)", 2145, -45, 4725, 3720, "", 15)),
      Transparent(Centred(WithFont(Row("LblHeading(0)", Kind::Label, "FraWizardSub(0)", 105, 195,
                                       4485, 270, "Welcome to Zenlo 2.8 Server Setup", 16),
                                   kWelcomeHeadingFont))),
      Transparent(Wrapped(
          Row("Label1", Kind::Label, "FraWizardSub(0)", 150, 1590, 4320, 1365, kWelcomeText, 17))),

      // Page 1: license agreement.
      Borderless(Row("FraWizard(1)", Kind::Frame, "", 0, 0, 6945, 3750, "", 11)),
      PageHeading(Row("LblHeading(1)", Kind::Label, "FraWizard(1)", 150, 150, 4335, 240,
                      "Please read the license agreement carefully.", 13)),
      WithFont(Row(control::kTxtLicense, Kind::RichText, "FraWizard(1)", 150, 495, 6615, 2400,
                   kLicenseResource, 12),
               kLicenseFont),
      Row(control::kOptLicenseAccept, Kind::OptionButton, "FraWizard(1)", 150, 3015, 3540, 240,
          "I &accept the license agreement", 4),
      Row(control::kOptLicenseReject, Kind::OptionButton, "FraWizard(1)", 150, 3330, 3540, 240,
          "I &do not accept the license agreement", 5),

      // Page 2: setup information and the install drive.
      Borderless(Row("FraWizard(2)", Kind::Frame, "", 0, 0, 6945, 3750, "", 18)),
      PageHeading(Row("LblHeading(2)", Kind::Label, "FraWizard(2)", 150, 150, 3570, 240,
                      "Zenlo 2.8 Server Setup Information.", 19)),
      SizedToText(Row("Label2", Kind::Label, "FraWizard(2)", 720, 705, 945, 240, "User Name", 20)),
      WithFont(
          Row(control::kTxtUserName, Kind::TextBox, "FraWizard(2)", 720, 975, 4980, 315, "", 6),
          kEntryFont),
      SizedToText(
          Row("Label3", Kind::Label, "FraWizard(2)", 720, 1425, 1080, 240, "Organization", 21)),
      WithFont(Row(control::kTxtOrganization, Kind::TextBox, "FraWizard(2)", 720, 1710, 4980, 315,
                   "", 7),
               kEntryFont),
      SizedToText(Row("Label4", Kind::Label, "FraWizard(2)", 720, 2430, 2145, 240,
                      "Install this application to:", 22)),
      Row(control::kOptInstallDefault, Kind::OptionButton, "FraWizard(2)", 1620, 2790, 1020, 240,
          "&Default", 8),
      Row(control::kOptInstallCustom, Kind::OptionButton, "FraWizard(2)", 1620, 3165, 1020, 240,
          "&Custom", 9),
      WithFont(
          Row(control::kDrive1, Kind::DriveList, "FraWizard(2)", 2970, 3120, 2730, 330, "", 10),
          kEntryFont),

      // Page 3: ready to install, with the progress display that the installation drives.
      Borderless(Row("FraWizard(3)", Kind::Frame, "", 0, 0, 6945, 3750, "", 23)),
      PageHeading(Row("LblHeading(3)", Kind::Label, "FraWizard(3)", 150, 150, 3345, 240,
                      "Ready to Install Zenlo 2.8 Server.", 24)),
      SizedToText(Row("Label5", Kind::Label, "FraWizard(3)", 615, 930, 3075, 240,
                      "Click Install to begin the installation.", 26)),
      Wrapped(Row("LblBeginInstallDescription", Kind::Label, "FraWizard(3)", 600, 1365, 5865, 690,
                  kBeginInstallDescription, 25)),
      Hidden(Borderless(Row(control::kFraInstallProgress, Kind::Frame, "FraWizard(3)", 180, 1890,
                            6540, 1650, "", 27))),
      SizedToText(Row(control::kLblInstallProgress, Kind::Label, control::kFraInstallProgress, 210,
                      555, 60, 240, "", 28)),
      Row(control::kPr, Kind::ProgressBar, control::kFraInstallProgress, 210, 1005, 5730, 195, "",
          29),

      // The etched separator between the pages and the button row.
      LineRow("Line1", 15, 3750, 6900, 3750, kColorGrey, 1),
      LineRow("Line2", 15, 3765, 6900, 3765, kColorWhite, 2),
  };
}

}  // namespace

// The client width equals the page width. The height leaves room under the 3750-twip pages for the
// button row: 3825 + 330 = 4155, which is 60 twips short of 4215.
platform::ui::WindowDef FrmMainWindowDef() {
  platform::ui::WindowDef def;
  def.caption = kWindowTitle;
  def.clientWidth = 6945;
  def.clientHeight = 4215;
  def.font = Font{"Tahoma", 9.75, false};
  def.iconResource = kIconResource;
  return def;
}

// The table is built on the first call only, as a function-local static whose initialisation C++
// runs once even across threads. The returned reference stays valid until the program ends.
const std::vector<ControlDef>& FrmMainLayout() {
  static const std::vector<ControlDef> layout = BuildLayout();
  return layout;
}

}  // namespace zenlo
