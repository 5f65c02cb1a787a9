// Windows text rules shared by every implementation: case folding, wildcards, argument quoting.
#include "platform/win_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

namespace {

char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Plain `*`/`?` match, iterative with one backtrack point, so long names cost no recursion.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldChar(pattern[p]) == FoldChar(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::string AsciiFold(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldChar);
  return folded;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldChar(x) == FoldChar(y);
         });
}

// Without folded copies: a listing's sort compares names many times over.
bool LessIgnoreCase(std::string_view a, std::string_view b) {
  const auto folded = [](char c) { return static_cast<unsigned char>(FoldChar(c)); };
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]);
  }
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::size_t HashIgnoreCase(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(FoldChar(c))) * 1099511628211ULL;
  }
  return static_cast<std::size_t>(hash);
}

// Looked up for every component of every path the layer resolves, so a table.
bool IsWindowsName(std::string_view name) {
  static const std::array<bool, 256> refused = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    for (const char c : std::string_view("\\/:*?\"<>|"))
      table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    return refused[static_cast<unsigned char>(c)];
  });
}

bool IsDeviceOrStrippedName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return true;
  std::string_view base = name.substr(0, name.find('.'));
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  const std::string folded = AsciiFold(base);
  if (folded == "con" || folded == "prn" || folded == "aux" || folded == "nul") return true;
  if (!folded.starts_with("com") && !folded.starts_with("lpt")) return false;
  // The digits, and the superscripts one to three, in the Windows code page and in UTF-8.
  const std::string_view number = std::string_view(folded).substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xb9" ||
         number == "\xb2" || number == "\xb3" || number == "\xc2\xb9" || number == "\xc2\xb2" ||
         number == "\xc2\xb3";
}

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  const bool nameHasDot = name.find('.') != std::string_view::npos;
  if (nameHasDot || pattern.empty() || (pattern.back() != '.' && !pattern.ends_with(".*"))) {
    return false;
  }
  // The name has no extension: "x.*" and "x." stand for "x" with an empty extension.
  const std::size_t cut = pattern.back() == '.' ? 1 : 2;
  return GlobMatch(pattern.substr(0, pattern.size() - cut), name);
}

}  // namespace platform
