// The installation engine (being built): for now Finish only closes the wizard.
#include "Installation.h"

namespace zenlo {

void Installation::RunInstallation() {}
void Installation::WriteMyIni() {}
void Installation::WriteSetupIss() {}
void Installation::RegisterODBCDriver() {}

}  // namespace zenlo
