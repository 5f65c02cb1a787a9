// Setting and removing environment variables in tests, on every system the tests run on.
#pragma once

#include <string>

namespace zenlo::testing {

// Visible to std::getenv in this process and to the programs it starts afterwards.
void SetVariable(const std::string& name, const std::string& value);
void UnsetVariable(const std::string& name);

}  // namespace zenlo::testing
