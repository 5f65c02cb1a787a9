// Window toolkit: the named pictures, icons and texts that a program embeds for its windows.
#pragma once

#include <string>
#include <string_view>

namespace platform::ui {

// Named binary resources (pictures, icons, rich text) that a program embeds at build time and
// registers at start-up; peers look them up by the name in ControlDef::text or WindowDef.
void RegisterResource(std::string name, std::string_view bytes);
// The bytes registered under that name; empty when none are.
std::string_view ResourceBytes(std::string_view name);

}  // namespace platform::ui
