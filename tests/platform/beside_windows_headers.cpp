// Builds when every platform header, and the core parts a Windows implementation may share (the
// rules, the rich-text reader), compile after the Windows headers' macros; nothing runs.
// The standard library comes first, as it is known to live beside the real headers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "windows_macros.h"

#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"
#include "platform/types.h"
#include "platform/ui.h"
#include "platform/win_text.h"
#include "rich_text.h"
#include "rules/files.h"
#include "rules/paths.h"
#include "rules/query_buffers.h"
#include "rules/registry.h"
#include "rules/system.h"
