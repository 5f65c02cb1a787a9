// The file rules that every implementation keeping drives of its own follows: what a replacing
// write may take, and how text files are written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "platform/win_text.h"

namespace platform::rules {

// Whether a write that replaces an existing entry with these attributes may take it: a folder,
// a read-only or a hidden file is kErrorAccessDenied, as Windows opens none of them for
// writing.
DWORD CheckReplaceable(DWORD attributes);

// The name that a lookup of `pattern` gives among a folder's entries, in listing order: without
// wildcards the exact spelling before any other case, with them the first match; only the
// entries that `counts` accepts take part. `nameOf` gives an entry's name. Empty when none does.
template <typename Entries, typename NameOf, typename Counts>
std::string FirstMatch(const Entries& entries, std::string_view pattern, NameOf nameOf,
                       Counts counts) {
  if (!HasWildcards(pattern)) {
    for (const auto& entry : entries) {
      if (counts(entry) && nameOf(entry) == pattern) return std::string(nameOf(entry));
    }
  }
  for (const auto& entry : entries) {
    if (counts(entry) && WildcardMatch(pattern, nameOf(entry))) return std::string(nameOf(entry));
  }
  return {};
}

// The bytes of a text file: every line ended by CR LF.
std::string CrLfText(const std::vector<std::string>& lines);

}  // namespace platform::rules
