// Registry values as text: the reg command's query lines, regedit export and the byte dump.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hive.h"

namespace zenlo::machine {

// "REG_SZ" for 1; the number for a type without a name.
std::string TypeName(platform::DWORD type);
std::optional<platform::DWORD> TypeFromName(std::string_view name);

// The data column of `reg query`: text up to its first NUL, 0x-hex for REG_DWORD,
// upper-case hex for the rest.
std::string QueryData(const platform::posix::HiveValue& value);

// One regedit line: "name"="text", "name"=dword:0000000c or "name"=hex(n):..
std::string ExportLine(const platform::posix::HiveValue& value);

// The exact stored bytes as lower-case hex without separators.
std::string LowerHex(std::string_view bytes);

// A key path or value name as one field of a `reg dump` line: `%` and the control characters
// (TAB and line breaks among them) written as `%` and two upper-case hex digits.
std::string DumpField(std::string_view name);

// A name regedit text cannot carry: one with a control character (a line break would start a
// new line or section of the file).
bool HasControlCharacter(std::string_view name);

// The bytes `reg add /t TYPE /d DATA` stores: text with its terminator (REG_MULTI_SZ parts
// separated by the two characters \0), a 32-bit number for REG_DWORD (decimal or 0x-hex),
// hex digits for the binary types. Nothing for data the type cannot hold.
std::optional<std::string> DataBytes(platform::DWORD type, std::string_view data);

}  // namespace zenlo::machine
