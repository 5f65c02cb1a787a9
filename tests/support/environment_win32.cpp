// Environment variables in tests on Windows. Only the C runtime's environment calls live here.
#include <stdlib.h>

#include "environment.h"

namespace zenlo::testing {

// _putenv_s updates the C runtime's copy that getenv reads and the process environment that
// started programs inherit; an empty value removes the variable.
void SetVariable(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetVariable(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

}  // namespace zenlo::testing
