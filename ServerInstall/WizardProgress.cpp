// The wizard's last page as the installation engine's progress view.
#include "WizardProgress.h"

#include "FrmMainLayout.h"
#include "platform/ui_journal.h"

namespace zenlo {

namespace ui = platform::ui;

// Only these four buttons are disabled; every other control of the window keeps its state.
void WizardProgress::DisableButtons() {
  for (const char* button :
       {control::kCmdBack, control::kCmdHelp, control::kCmdNext, control::kCmdCancel}) {
    window_[button].SetEnabled(false);
  }
}

void WizardProgress::Show() { window_[control::kFraInstallProgress].SetVisible(true); }

void WizardProgress::SetMax(int max) { window_[control::kPr].SetMax(max); }

void WizardProgress::SetLabel(const std::string& text) {
  ui::Control& label = window_[control::kLblInstallProgress];
  // The same text again returns here, so repeating a label writes no journal line.
  if (label.text() == text) return;
  label.SetText(text);
  NoteInJournal();
}

void WizardProgress::SetValue(int value) {
  ui::Control& bar = window_[control::kPr];
  // The value the bar holds after SetValue is compared with the one before. Setting 41 twice
  // journals only the first call.
  const int before = bar.value();
  bar.SetValue(value);
  if (bar.value() != before) NoteInJournal();
}

// Each line carries both the label and the bar's value, whichever of the two changed.
void WizardProgress::NoteInJournal() {
  ui::journal::Progress(window_[control::kLblInstallProgress].text(),
                        window_[control::kPr].value());
}

}  // namespace zenlo
