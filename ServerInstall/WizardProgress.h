// The wizard's last page as the installation engine's progress view.
#pragma once

#include "ProgressView.h"
#include "platform/ui.h"

namespace zenlo {

// Drives the buttons and the progress frame, label and bar of `window`, which must outlive it;
// each change of the label or the bar's value is one line of the automation journal, so that a
// script can follow every step.
class WizardProgress final : public ProgressView {
 public:
  explicit WizardProgress(platform::ui::Window& window) : window_(window) {}

  void DisableButtons() override;
  void Show() override;
  void SetMax(int max) override;
  void SetLabel(const std::string& text) override;
  void SetValue(int value) override;

 private:
  void NoteInJournal();

  platform::ui::Window& window_;
};

}  // namespace zenlo
