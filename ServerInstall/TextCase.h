// Letter-case conversions of the wizard's texts, byte by byte in the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace zenlo {

// Only the ASCII letters change; other bytes (UTF-8 sequences included) pass through.
std::string UpperCase(std::string_view text);

// The first letter of every word in upper case, every other letter in lower case. Words are
// separated by blanks, tabs, line breaks and NUL, so "mary-ann o'neil" gives "Mary-ann O'neil".
std::string ProperCase(std::string_view text);

}  // namespace zenlo
