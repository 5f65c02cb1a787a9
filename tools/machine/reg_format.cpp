// Registry values as text: the reg command's query lines, regedit export and the byte dump.
#include "reg_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "platform/registry.h"
#include "platform/win_text.h"

namespace zenlo::machine {

namespace {

using platform::DWORD;

// Indexed by type number, from REG_NONE at 0 to REG_QWORD at 11; TypeName and TypeFromName both
// rely on this order.
constexpr std::array<const char*, 12> kTypeNames = {"REG_NONE",
                                                    "REG_SZ",
                                                    "REG_EXPAND_SZ",
                                                    "REG_BINARY",
                                                    "REG_DWORD",
                                                    "REG_DWORD_BIG_ENDIAN",
                                                    "REG_LINK",
                                                    "REG_MULTI_SZ",
                                                    "REG_RESOURCE_LIST",
                                                    "REG_FULL_RESOURCE_DESCRIPTOR",
                                                    "REG_RESOURCE_REQUIREMENTS_LIST",
                                                    "REG_QWORD"};

// Writes two digits per byte, high nibble first, with the separator between bytes: bytes 0x0c and
// 0xff with lower-case digits and "," give "0c,ff".
std::string Hex(std::string_view bytes, const char* digits, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += separator;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text += digits[byte >> 4];
    text += digits[byte & 0xf];
  }
  return text;
}

std::string UpperHex(std::string_view bytes) { return Hex(bytes, "0123456789ABCDEF", ""); }

// Reads the first four bytes, lowest first, so callers must check that there are four. Bytes 0c 00
// 00 00 give 12.
std::uint32_t LittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

// Bytes below 0x20 and DEL count; bytes from 0x80 up do not.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Backslash and double quote get a backslash before them, as regedit strings need: a"b becomes
// a\"b.
std::string Escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Text that a regedit string line can carry: no NUL but an optional final one, no line break.
std::optional<std::string_view> PlainText(std::string_view bytes) {
  // Drops only one trailing NUL. The explicit length 3 keeps the embedded NUL in the set of
  // characters searched for.
  if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  if (bytes.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> HexDigits(std::string_view digits) {
  // Odd digit counts are refused. Each pair is parsed in base 16, and the end check rejects a pair
  // such as "1g" that from_chars reads only partly.
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
    if (error != std::errc() || end != digits.data() + i + 2) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

std::optional<std::string> DwordBytes(std::string_view data) {
  // The text is read as hex only when something follows 0x or 0X; "0x" alone is parsed as decimal
  // and refused.
  const bool hex = data.size() > 2 && data[0] == '0' && (data[1] | 0x20) == 'x';
  if (hex) data.remove_prefix(2);
  std::uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(data.data(), data.data() + data.size(), value, hex ? 16 : 10);
  // Parsing into 64 bits lets values above 0xffffffff be refused rather than wrapped; empty text
  // fails too.
  if (data.empty() || error != std::errc() || end != data.data() + data.size() ||
      value > 0xffffffffu) {
    return std::nullopt;
  }
  // Stored lowest byte first: 0x12345678 gives 78 56 34 12.
  std::string bytes(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

}  // namespace

std::string TypeName(DWORD type) {
  // Types beyond the table show as their decimal number, for example 4660 for 0x1234.
  return type < kTypeNames.size() ? kTypeNames[type] : std::to_string(type);
}

std::optional<DWORD> TypeFromName(std::string_view name) {
  for (DWORD type = 0; type < kTypeNames.size(); ++type) {
    if (platform::EqualsIgnoreCase(name, kTypeNames[type])) return type;
  }
  return std::nullopt;
}

std::string QueryData(const platform::posix::HiveValue& value) {
  const std::string_view bytes = value.bytes;
  switch (value.type) {
    case platform::kRegSz:
    case platform::kRegExpandSz:
      // With no NUL, find gives npos and substr takes every byte.
      return std::string(bytes.substr(0, bytes.find('\0')));
    case platform::kRegMultiSz: {
      std::string text;
      std::string_view rest = bytes;
      // Each part ends at its NUL, and parts are joined by the two characters \0. An empty part or
      // the end of the bytes ends the list: a NUL b NUL NUL gives a\0b.
      while (!rest.empty() && rest.front() != '\0') {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        if (!text.empty()) text += "\\0";
        text += rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
      }
      return text;
    }
    case platform::kRegDword:
      // A DWORD of any other size falls through to upper-case hex.
      if (bytes.size() == 4) {
        char text[16];
        // Lower-case hex without padding: 12 gives 0xc.
        std::snprintf(text, sizeof text, "0x%x", LittleEndian32(bytes));
        return text;
      }
      break;
  }
  return UpperHex(bytes);
}

std::string ExportLine(const platform::posix::HiveValue& value) {
  // @ is regedit's name for the default value.
  std::string line = value.name.empty() ? "@=" : "\"" + Escaped(value.name) + "\"=";
  const std::string_view bytes = value.bytes;
  // A REG_SZ with an inner NUL or a line break falls through to the hex(n) form, so its bytes are
  // kept.
  if (value.type == platform::kRegSz) {
    if (std::optional<std::string_view> text = PlainText(bytes)) {
      return line + "\"" + Escaped(*text) + "\"";
    }
  }
  if (value.type == platform::kRegDword && bytes.size() == 4) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", LittleEndian32(bytes));
    return line + text;
  }
  // REG_BINARY uses plain hex:. Every other type, text types included, puts its number in hex(n),
  // followed by comma-separated lower-case bytes.
  line += value.type == platform::kRegBinary ? "hex:" : "hex(" + std::to_string(value.type) + "):";
  return line + Hex(bytes, "0123456789abcdef", ",");
}

std::string LowerHex(std::string_view bytes) { return Hex(bytes, "0123456789abcdef", ""); }

// % is escaped too, so %25 always stands for a literal % and the field decodes unambiguously; a
// TAB becomes %09.
std::string DumpField(std::string_view name) {
  std::string field;
  for (char c : name) {
    if (c == '%' || IsControl(c)) {
      field += '%' + UpperHex(std::string_view(&c, 1));
    } else {
      field += c;
    }
  }
  return field;
}

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), IsControl);
}

std::optional<std::string> DataBytes(DWORD type, std::string_view data) {
  switch (type) {
    case platform::kRegSz:
    case platform::kRegExpandSz:
      // Text gets one terminating NUL: "ab" stores 61 62 00.
      return std::string(data) + '\0';
    case platform::kRegMultiSz: {
      std::string bytes;
      // Splits at each two-character \0, skips empty parts, then adds the list's final NUL. For
      // example, a\0b gives a NUL b NUL NUL, and empty data gives a single NUL.
      for (std::size_t start = 0; start <= data.size();) {
        std::size_t end = data.find("\\0", start);
        if (end == std::string_view::npos) end = data.size();
        if (end > start) bytes.append(data.substr(start, end - start)) += '\0';
        start = end + 2;
      }
      return bytes + '\0';
    }
    case platform::kRegDword:
      return DwordBytes(data);
  }
  // Every other type, REG_BINARY and REG_NONE among them, needs an even number of hex digits;
  // empty data stores no bytes.
  return HexDigits(data);
}

}  // namespace zenlo::machine
