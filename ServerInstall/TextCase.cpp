// Letter-case conversions of the wizard's texts.
#include "TextCase.h"

namespace zenlo {

namespace {

// Every byte goes through this test, so a byte outside 'A' to 'Z' and 'a' to 'z' never changes
// case.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// NUL counts as a separator, so a letter after an embedded NUL starts a new word. Hyphens,
// apostrophes and digits are not separators.
bool IsWordSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ToUpper(c);
  return result;
}

std::string ProperCase(std::string_view text) {
  std::string result(text);
  bool wordStart = true;
  for (char& c : result) {
    if (IsAsciiLetter(c)) c = wordStart ? ToUpper(c) : ToLower(c);
    // Every byte, letter or not, decides the case of the next one. "3RD st" gives "3rd St",
    // because '3' clears wordStart before 'R'.
    wordStart = IsWordSeparator(c);
  }
  return result;
}

}  // namespace zenlo
