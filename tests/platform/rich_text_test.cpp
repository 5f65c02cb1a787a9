// The rich-text reader: markup in, paragraphs of formatted runs out.
#include <gtest/gtest.h>

#include "rich_text.h"

namespace platform::ui {

// Readable failures: gtest prints vectors of these through PrintTo.
void PrintTo(const RichRun& run, std::ostream* out) {
  *out << testing::PrintToString(run.text) << (run.bold ? " bold" : "")
       << (run.italic ? " italic" : "") << " " << run.halfPoints;
}
// A paragraph prints as its runs, each through the RichRun overload above, so a mismatch shows
// every run's text, style and size.
void PrintTo(const RichParagraph& paragraph, std::ostream* out) {
  *out << testing::PrintToString(paragraph.runs);
}

namespace {

using Paragraphs = std::vector<RichParagraph>;

// Plain sets only the text; the rows use it for runs with no bold, no italic and no \fs, like the
// a and d around a group.
RichRun Plain(std::string text) { return {std::move(text)}; }
// Fields go in the order text, bold, italic, halfPoints; halfPoints holds the \fs number as
// written, so \fs24 gives 24, and 0 is expected where no \fs was given.
RichRun Bold(std::string text, int halfPoints = 0) {
  return {std::move(text), true, false, halfPoints};
}

TEST(RichText, ReadsTheLicenseSubset) {
  struct Row {
    const char* what;
    std::string markup;
    Paragraphs expected;
  };
  // Each expected value nests Paragraphs, then a paragraph's runs: {{{Plain("One")}}} is one
  // paragraph of one run, and {} alone is a paragraph with no runs, the blank line.
  const Row rows[] = {
      {"paragraphs", R"({\rtf1 One\par Two\par})", {{{Plain("One")}}, {{Plain("Two")}}}},
      {"empty paragraph kept as a blank line",
       R"({\rtf1 A\par\par B})",
       {{{Plain("A")}}, {}, {{Plain("B")}}}},
      {"bold heading then body, size in half-points",
       R"({\rtf1\ansi{\fonttbl{\f0\fswiss Tahoma;}}{\colortbl;\red0\green0\blue0;})"
       R"(\pard\b\fs24 1. Grant\b0\fs20\par You may.\par})",
       {{{Bold("1. Grant", 24)}}, {{{"You may.", false, false, 20}}}}},
      {"group scope ends formatting",
       R"({\rtf1 a{\b b{\i c}}d})",
       {{{Plain("a"), Bold("b"), {"c", true, true, 0}, Plain("d")}}}},
      {"parameters: \\b1 on, \\i0 off, \\plain resets",
       R"({\rtf1\b1\i x\i0 y\plain z})",
       {{{{"x", true, true, 0}, Bold("y"), Plain("z")}}}},
      {"ignorable destinations and unknown words",
       R"({\rtf1{\*\generator Riched20;}\viewkind4\uc1 Hi{\*\x{\y}} there})",
       {{{Plain("Hi there")}}}},
      {"escapes", R"({\rtf1 a\\b \{c\}})", {{{Plain("a\\b {c}")}}}},
      {"Windows-1252 bytes become UTF-8",
       R"({\rtf1 caf\'e9 \'93q\'94 \'80})",
       {{{Plain("caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC")}}}},
      {"raw 8-bit bytes are Windows-1252 too",
       "{\\rtf1 caf\xE9 \x93q\x94 \x81}",
       {{{Plain("caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xC2\x81")}}}},
      {"characters beyond Unicode and lone surrogates become U+FFFD",
       R"({\rtf1 \u1114112?\u-70000?\u99999999999?\u-10240?\u1114111?})",
       {{{Plain("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF")}}}},
      {"malformed hex escape dropped", R"({\rtf1 a\'zb})", {{{Plain("azb")}}}},
      {"unicode with its fallback skipped",
       R"({\rtf1 \u8364?x \uc2\u-4ab y})",
       {{{Plain("\xE2\x82\xAC"
                "x \xEF\xBF\xBC y")}}}},
      {"tab and line break", R"({\rtf1 a\tab b\line c})", {{{Plain("a\tb\nc")}}}},
      {"line breaks in markup are not text; escaped one is a paragraph",
       "{\\rtf1 a\r\nb\\\nc}",
       {{{Plain("ab")}}, {{Plain("c")}}}},
      {"the delimiting blank belongs to the word, a second one is text",
       R"({\rtf1\b  x})",
       {{{Bold(" x")}}}},
      {"text after the document group ignored", R"({\rtf1 a}junk)", {{{Plain("a")}}}},
      {"unterminated document still read", R"({\rtf1 a\par b)", {{{Plain("a")}}, {{Plain("b")}}}},
      {"plain text: one paragraph per line",
       "first\r\nsecond\n\nthird\n",
       {{{Plain("first")}}, {{Plain("second")}}, {}, {{Plain("third")}}}},
      {"plain UTF-8 text kept", "caf\xC3\xA9\n", {{{Plain("caf\xC3\xA9")}}}},
      {"plain text that is not UTF-8 is Windows-1252",
       "caf\xE9\n\x80\xC3",
       {{{Plain("caf\xC3\xA9")}}, {{Plain("\xE2\x82\xAC\xC3\x83")}}}},
      {"empty markup", "", {}},
  };
  // SCOPED_TRACE names the row in any failure, and EXPECT_EQ lets the remaining rows run after one
  // fails.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ReadRichText(row.markup), row.expected);
  }
}

}  // namespace
}  // namespace platform::ui
