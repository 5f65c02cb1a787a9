// setup.exe: the launcher on the host platform, its uncaught failures shown as the error report.
#include "ProgramMain.h"
#include "modMain.h"

int main(int argc, char** argv) {
  return zenlo::RunProgram(argc, argv, zenlo::modMain::kTitle, zenlo::modMain::Main);
}
