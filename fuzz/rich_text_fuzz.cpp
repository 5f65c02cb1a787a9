// Fuzz target: any bytes given to the rich-text reader give well-formed paragraphs of valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rich_text.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  // i advances by each sequence's length, and one bad sequence anywhere fails the whole text.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
    // continuation byte (10xxxxxx) or F8 to FF as lead is 0.
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || i + length > text.size()) return false;
    // 0x7f >> length keeps the lead's payload bits, for example 0x1f (five bits) for a two-byte
    // lead.
    std::uint32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast, indexed by length, refuses overlong forms: C0 80 decodes to 0, which is below 0x80,
    // so it fails.
    if (code < kLeast[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view markup(reinterpret_cast<const char*>(data), size);
  // Each run must be non-empty valid UTF-8, and neighbouring runs must differ in bold, italic or
  // size.
  for (const platform::ui::RichParagraph& paragraph : platform::ui::ReadRichText(markup)) {
    for (std::size_t i = 0; i < paragraph.runs.size(); ++i) {
      const platform::ui::RichRun& run = paragraph.runs[i];
      if (run.text.empty() || !IsValidUtf8(run.text)) std::abort();
      if (i > 0) {
        const platform::ui::RichRun& before = paragraph.runs[i - 1];
        if (before.bold == run.bold && before.italic == run.italic &&
            before.halfPoints == run.halfPoints) {
          std::abort();  // two runs that should have been one
        }
      }
    }
  }
  return 0;
}
