// The running system's own wording of a result code, for codes the layer's table lacks.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// The system's text for `code` without a trailing line break, or empty when it has none (the
// emulated machine reports only codes of the table).
std::string SystemErrorText(DWORD code);

}  // namespace platform
