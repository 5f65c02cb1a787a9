// What the installation engine shows while it works: the progress of the wizard's last page.
#pragma once

#include <string>

namespace zenlo {

// The engine's only view of the window; the wizard implements it (WizardProgress), tests record
// it. Calls come on the window's thread, in the order the engine makes them.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // Disables every button of the wizard, so nothing but the installation can run.
  virtual void DisableButtons() = 0;
  // Shows the progress frame.
  virtual void Show() = 0;
  virtual void SetMax(int max) = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetValue(int value) = 0;
};

}  // namespace zenlo
