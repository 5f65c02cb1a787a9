// Reader for the small subset of rich text (RTF) that a license agreement is written in.
//
// Understood:
//   {\rtf1 ...}            the document group; text outside it is ignored
//   {\*\dest ...}          ignorable destinations, skipped with everything inside
//   {\fonttbl ...} {\colortbl ...} {\stylesheet ...} {\info ...} and other table groups: skipped
//   { ... }                a group: formatting set inside ends with it
//   \par                   ends a paragraph (also a backslash before a line break)
//   \pard                  resets paragraph properties (none are kept, so it has no effect)
//   \plain                 resets bold, italic and size
//   \b \b1 \b0, \i \i1 \i0 bold and italic on and off
//   \fsN                   size in half-points (\fs24 is 12 pt); \fs0 returns to the base size
//   \'hh                   one byte of the Windows-1252 code page, given in hex
//   \uN                    a Unicode character (N may be negative); the next \ucN fallback
//                          characters (one unless \ucN says otherwise) are skipped; one beyond
//                          U+10FFFF or a lone surrogate is U+FFFD
//   \\ \{ \}               a literal backslash or brace
//   \tab, \line            a tab, a line break inside the paragraph ('\t', '\n' in the run text)
//   \~ \- \_               non-breaking space, optional hyphen (dropped), non-breaking hyphen
// Every other control word is ignored; line breaks in the markup are not text.
// Bytes above 0x7F in the markup are Windows-1252 text, like \'hh.
// Markup that does not begin with "{\rtf" is plain text: one paragraph per line, UTF-8 when it is
// valid UTF-8, else Windows-1252. The runs are always valid UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// A stretch of text with one formatting. Text is UTF-8.
struct RichRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  int halfPoints = 0;  // 0: the control's base size

  bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
  std::vector<RichRun> runs;  // adjacent runs always differ in formatting; none is empty

  bool operator==(const RichParagraph&) const = default;
};

// Reads markup into paragraphs. Never fails: what it does not understand it skips.
std::vector<RichParagraph> ReadRichText(std::string_view markup);

}  // namespace platform::ui
