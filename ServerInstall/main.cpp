// Entry point of Zenlo Server.exe: the wizard window under the shared top level.
#include "FrmMain.h"
#include "ModZenlo.h"
#include "ProgramMain.h"
#include "WizardResources.h"

int main(int argc, char** argv) {
  zenlo::RegisterWizardResources();
  return zenlo::RunProgram(argc, argv, zenlo::kProgramTitle, zenlo::RunWizard);
}
