// Reader for the rich-text subset of a license agreement: paragraphs of formatted runs.
#include "rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace platform::ui {

namespace {

// Table groups and other destinations whose content is never shown.
constexpr std::string_view kSkippedDestinations[] = {
    "fonttbl",   "colortbl",          "stylesheet", "info",    "pict",     "object",    "header",
    "headerl",   "headerr",           "headerf",    "footer",  "footerl",  "footerr",   "footerf",
    "listtable", "listoverridetable", "revtbl",     "rsidtbl", "xmlnstbl", "generator", "filetbl",
    "themedata", "latentstyles",      "datastore",
};

// Code points of the Windows-1252 bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes one code point as UTF-8 in one to four bytes, chosen by its range; 0xE9 is below 0x800,
// so it becomes 0xC3 (0xC0 | 0x03) and 0xA9 (0x80 | 0x29).
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// ASCII passes through, 0x80 to 0x9F go through the table, and 0xA0 and up keep their own value as
// the code point.
std::string FromWindows1252(unsigned char byte) {
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  if (byte < 0xA0) return Utf8(kWindows1252High[byte - 0x80]);
  return Utf8(byte);
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length. 0x80 to 0xC1 are continuation bytes or leads of overlong
    // two-byte forms, and 0xF5 and up would pass U+10FFFF, so both give 0 and fail.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The lead keeps 7 - length payload bits, so the mask is 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // The smallest code point each length may carry; a smaller one is an overlong form.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

struct Format {
  bool bold = false;
  bool italic = false;
  int halfPoints = 0;
  int fallbackChars = 1;  // \ucN: characters that stand in for each \u
};

struct ControlWord {
  std::string_view word;
  std::optional<int> parameter;
};

// Collects runs and paragraphs, merging adjacent text of the same formatting.
class DocumentBuilder {
 public:
  void Append(std::string_view text, const Format& format) {
    if (text.empty()) return;
    auto& runs = paragraph_.runs;
    if (!runs.empty() && runs.back().bold == format.bold && runs.back().italic == format.italic &&
        runs.back().halfPoints == format.halfPoints) {
      runs.back().text += text;
      return;
    }
    runs.push_back({std::string(text), format.bold, format.italic, format.halfPoints});
  }

  // Pushes the paragraph even when it has no runs, so an empty line or a repeated \par stays an
  // empty paragraph.
  void EndParagraph() {
    paragraphs_.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  // A last paragraph without runs is not added, so markup that ends with \par gives no empty final
  // paragraph.
  std::vector<RichParagraph> Finish() {
    if (!paragraph_.runs.empty()) EndParagraph();
    return std::move(paragraphs_);
  }

 private:
  std::vector<RichParagraph> paragraphs_;
  RichParagraph paragraph_;
};

class Reader {
 public:
  explicit Reader(std::string_view markup) : in_(markup) {}

  // Braces and backslashes steer the group stack, raw line breaks are dropped, and each other byte
  // is one character of text. Reading stops when the outermost group closes, so text after the
  // document group is never read.
  std::vector<RichParagraph> Read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        if (!CloseGroup()) break;  // the document group has ended
      } else if (c == '\\') {
        ControlSequence();
      } else if (c != '\r' && c != '\n') {
        Text(FromWindows1252(
            static_cast<unsigned char>(c)));  // 8-bit text is the document's code page
      }
    }
    return out_.Finish();
  }

 private:
  void OpenGroup() {
    skipFallback_ = 0;
    if (IsSkippedDestination()) {
      SkipGroup();
      return;
    }
    stack_.push_back(stack_.empty() ? Format{} : stack_.back());
  }

  bool CloseGroup() {
    skipFallback_ = 0;
    if (stack_.empty()) return true;  // a stray brace
    stack_.pop_back();
    return !stack_.empty();
  }

  bool IsSkippedDestination() const {
    // A "\*" right after the brace marks an ignorable destination. Otherwise the letters of the
    // first control word are compared, so "{\fonttbl" is skipped while "{\f0" is not.
    if (in_.substr(pos_, 2) == "\\*") return true;
    if (pos_ >= in_.size() || in_[pos_] != '\\') return false;
    std::size_t end = pos_ + 1;
    while (end < in_.size() && std::isalpha(static_cast<unsigned char>(in_[end]))) ++end;
    const std::string_view word = in_.substr(pos_ + 1, end - pos_ - 1);
    for (std::string_view skipped : kSkippedDestinations) {
      if (word == skipped) return true;
    }
    return false;
  }

  // Skips to the brace that closes the group just opened; escaped braces do not count.
  void SkipGroup() {
    int level = 1;
    while (pos_ < in_.size() && level > 0) {
      const char c = in_[pos_++];
      if (c == '\\')
        ++pos_;
      else if (c == '{')
        ++level;
      else if (c == '}')
        --level;
    }
  }

  Format& format() {
    if (stack_.empty()) stack_.emplace_back();  // text before any group: keep it readable
    return stack_.back();
  }

  // Each call counts as one fallback character, whether it came from a raw byte, a \'hh escape or
  // a control symbol.
  void Text(const std::string& text) {
    if (skipFallback_ > 0) {
      --skipFallback_;
      return;
    }
    out_.Append(text, format());
  }

  void ControlSequence() {
    if (pos_ >= in_.size()) return;
    if (std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
      Apply(ReadControlWord());
      return;
    }
    const char symbol = in_[pos_++];
    switch (symbol) {
      case '\\':
      case '{':
      case '}':
        Text(std::string(1, symbol));
        break;
      case '\'':
        HexByte();
        break;
      case '~':
        Text(Utf8(0x00A0));
        break;
      case '_':
        Text("-");
        break;
      case '\r':
      case '\n':
        out_.EndParagraph();
        break;
      default:  // \- and unknown symbols show nothing
        break;
    }
  }

  // Letters form the word, and an optional minus with digits forms the parameter; a minus not
  // followed by a digit is left as text. For "\fs24 x" the word is "fs", the parameter is 24 and
  // the space is consumed, so the text starts at "x".
  ControlWord ReadControlWord() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    ControlWord word{in_.substr(start, pos_ - start), std::nullopt};
    const bool negative = pos_ < in_.size() && in_[pos_] == '-';
    const std::size_t digits = pos_ + (negative ? 1 : 0);
    if (digits < in_.size() && std::isdigit(static_cast<unsigned char>(in_[digits]))) {
      long value = 0;
      for (pos_ = digits; pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]));
           ++pos_) {
        // Once the value reaches one billion, further digits are still consumed but no longer
        // added.
        if (value < 1'000'000'000) value = value * 10 + (in_[pos_] - '0');
      }
      word.parameter = static_cast<int>(negative ? -value : value);
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    return word;
  }

  void Apply(const ControlWord& cw) {
    // A missing parameter counts as on, so "\b" and "\b1" set bold and "\b0" clears it.
    const bool on = cw.parameter.value_or(1) != 0;
    if (cw.word == "par") {
      out_.EndParagraph();
    } else if (cw.word == "b") {
      format().bold = on;
    } else if (cw.word == "i") {
      format().italic = on;
    } else if (cw.word == "fs") {
      format().halfPoints = std::max(0, cw.parameter.value_or(24));
    } else if (cw.word == "plain") {
      Format& f = format();
      f.bold = f.italic = false;
      f.halfPoints = 0;
    } else if (cw.word == "tab") {
      Text("\t");
    } else if (cw.word == "line") {
      Text("\n");
    } else if (cw.word == "uc") {
      format().fallbackChars = std::max(0, cw.parameter.value_or(1));
    } else if (cw.word == "u" && cw.parameter) {
      Unicode(*cw.parameter);
    }
  }

  void Unicode(int value) {
    // Values above 32767 are written negative (signed 16-bit).
    const long code = value < 0 ? long{value} + 65536 : value;
    const bool valid = code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t c = valid ? static_cast<char32_t>(code) : char32_t{0xFFFD};
    skipFallback_ = 0;
    Text(Utf8(c));
    skipFallback_ = format().fallbackChars;
  }

  void HexByte() {
    const auto high = pos_ < in_.size() ? HexDigit(in_[pos_]) : std::nullopt;
    const auto low = pos_ + 1 < in_.size() ? HexDigit(in_[pos_ + 1]) : std::nullopt;
    // pos_ is not advanced, so the characters after \' are then read as ordinary text.
    if (!high || !low) return;  // malformed: drop the escape
    pos_ += 2;
    Text(FromWindows1252(static_cast<unsigned char>(*high * 16 + *low)));
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<Format> stack_;
  int skipFallback_ = 0;
  DocumentBuilder out_;
};

// Text that is not UTF-8 is taken as Windows-1252, so the runs are always valid UTF-8.
std::string PlainTextAsUtf8(std::string_view text) {
  // The check covers the whole text, so one invalid sequence makes every byte be read as
  // Windows-1252.
  if (IsValidUtf8(text)) return std::string(text);
  std::string converted;
  for (char c : text) converted += FromWindows1252(static_cast<unsigned char>(c));
  return converted;
}

std::vector<RichParagraph> ReadPlainText(std::string_view markup) {
  const std::string utf8 = PlainTextAsUtf8(markup);
  const std::string_view text = utf8;
  DocumentBuilder out;
  std::size_t start = 0;
  // "\r\n", a lone "\r" and a lone "\n" each end one line. "a\r\n\r\nb" gives the paragraphs "a",
  // an empty one and "b", while a trailing line break adds no empty paragraph.
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    out.Append(text.substr(start, end - start), Format{});
    out.EndParagraph();
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return out.Finish();
}

}  // namespace

std::vector<RichParagraph> ReadRichText(std::string_view markup) {
  // Only markup that starts with "{\rtf" goes to the rich-text reader; everything else goes to the
  // plain-text reader.
  if (!markup.starts_with("{\\rtf")) return ReadPlainText(markup);
  return Reader(markup).Read();
}

}  // namespace platform::ui
