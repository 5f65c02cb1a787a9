// Environment variables in tests on Linux. Only the POSIX environment calls live here.
#include <cstdlib>

#include "environment.h"

namespace zenlo::testing {

void SetVariable(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetVariable(const std::string& name) { ::unsetenv(name.c_str()); }

}  // namespace zenlo::testing
