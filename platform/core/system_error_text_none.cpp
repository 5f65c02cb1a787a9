// Per-OS file (the emulated machine and the fake): no system of its own to ask for error texts.
#include "system_error_text.h"

namespace platform {

std::string SystemErrorText(DWORD) { return {}; }

}  // namespace platform
