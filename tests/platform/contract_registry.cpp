// Registry rows: result codes, handles, case rules and exact bytes under HKEY_LOCAL_MACHINE.
#include <cstdint>
#include <string>

#include "contract_machine.h"

namespace contract {
namespace {

using namespace platform;
using namespace std::string_literals;

// Key under HKEY_LOCAL_MACHINE that the rows open, create and write values under.
constexpr char kKey[] = "SOFTWARE\\Zenlo\\Contract";
// Preloaded into Query::type so a row can tell whether a query wrote the type; after
// kErrorMoreData the type is expected to still hold this value.
constexpr DWORD kUntouched = 0xDEAD;

// What RegQueryValueExA gave: its code, and the type, size and bytes it reported.
struct Query {
  LONG code;
  DWORD type;
  DWORD size;
  // Before the call this holds bufferSize filler bytes; it is cut to the reported size only when
  // the query succeeds.
  std::string bytes;
};

// Passes a buffer of bufferSize filler bytes, with size as both the capacity going in and the
// value's size coming out. For example, "abcdef" read under Wine is 7 bytes: with bufferSize 3 the
// code is kErrorMoreData, size becomes 7 and the bytes stay as 3 filler bytes.
Query QueryValue(Registry& registry, HKEY key, const std::string& name, DWORD bufferSize) {
  Query query{0, kUntouched, bufferSize, std::string(bufferSize, '\x7f')};
  auto* data = reinterpret_cast<std::uint8_t*>(query.bytes.data());
  query.code = registry.RegQueryValueExA(key, name, &query.type, data, &query.size);
  // On failure the reported size can exceed the buffer (7 against 3), so resizing then would grow
  // the string with bytes the query never wrote.
  if (query.code == kErrorSuccess) query.bytes.resize(query.size);
  return query;
}

// Writes the bytes exactly as given, with embedded NULs kept and no terminator added; the length
// is passed as a DWORD.
LONG SetValue(Registry& registry, HKEY key, const std::string& name, DWORD type,
              const std::string& bytes) {
  return registry.RegSetValueExA(key, name, type,
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size()));
}

// What reading a value back gives. Wine's difference: a string value written without its
// terminator reads back with one added (Windows gives the stored bytes).
std::string ReadBack(const Machine& machine, DWORD type, const std::string& bytes) {
  // Only the three string types can gain a terminator; REG_DWORD and REG_BINARY bytes read back
  // unchanged on both systems.
  const bool string = type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
  // "abc" and "ab\0cd" end in a non-NUL byte, so Wine gives "abc\0" and "ab\0cd\0". "abc\0" and
  // the empty string read back as written on both.
  const bool unterminated = string && !bytes.empty() && bytes.back() != '\0';
  return WindowsOrWine(machine, bytes, unterminated ? bytes + '\0' : bytes);
}

// Opens a key for the length of a row and closes it after, checking the close.
class OpenKey {
 public:
  // Records the call's result code in `code`; the handle is whatever the call left in it.
  OpenKey(Registry& registry, const std::string& path, bool create) : registry_(registry) {
    code = create ? registry.RegCreateKeyA(kHkeyLocalMachine, path, &handle)
                  : registry.RegOpenKeyA(kHkeyLocalMachine, path, &handle);
  }
  // Closes only a nonzero handle, because the failing rows expect the handle to be zeroed. The
  // close result is checked, so a handle that has already gone bad fails the row.
  ~OpenKey() {
    if (handle) {
      EXPECT_EQ(registry_.RegCloseKey(handle), kErrorSuccess);
    }
  }
  // A copy would close the same handle a second time, and that close gives kErrorInvalidHandle.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  // Starts nonzero so a row can see that a failing open or create sets it to 0.
  HKEY handle = 0xBAD;
  LONG code;

 private:
  Registry& registry_;
};

TEST_P(PlatformContract, RegistryOpenFollowsThePathRules) {
  { OpenKey created(registry, "SOFTWARE\\Zenlo\\Contract\\Deep\\Deeper", true); }
  struct Row {
    std::string path;
    LONG code;
  };
  const Row rows[] = {
      {"SOFTWARE\\Zenlo\\Contract\\Deep\\Deeper", kErrorSuccess},  // every level was created
      {"SOFTWARE\\Zenlo\\Contract", kErrorSuccess},
      {"software\\ZENLO\\contract\\DEEP", kErrorSuccess},
      {"SOFTWARE\\\\Zenlo\\Contract", kErrorSuccess},
      {"SOFTWARE\\Zenlo\\Contract\\", kErrorSuccess},
      {"\\SOFTWARE\\Zenlo\\Contract", kErrorBadPathname},
      {"SOFTWARE\\Zenlo\\Missing", kErrorFileNotFound},
      {"SOFTWARE\\Zenlo\\Contract\\Deep\\Deeper\\Missing", kErrorFileNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // Opens without creating, so the missing paths stay missing for the later checks.
    OpenKey key(registry, row.path, false);
    EXPECT_EQ(key.code, row.code);
    // Only failures have a known handle value, 0; a successful open's handle is just closed by
    // OpenKey.
    if (row.code != kErrorSuccess) {
      EXPECT_EQ(key.handle, 0u);
    }
  }
  // Creating refuses a leading separator too, and opening created nothing.
  OpenKey refused(registry, "\\SOFTWARE\\Refused", true);
  EXPECT_EQ(refused.code, kErrorBadPathname);
  EXPECT_EQ(refused.handle, 0u);
  OpenKey missing(registry, "SOFTWARE\\Zenlo\\Missing", false);
  EXPECT_EQ(missing.code, kErrorFileNotFound);
}

TEST_P(PlatformContract, RegistryKeyAndValueNamesIgnoreCase) {
  {
    // Writes the value under one spelling; the later blocks reach it through other spellings of
    // both the key and the value name.
    OpenKey key(registry, kKey, true);
    EXPECT_EQ(SetValue(registry, key.handle, "WinmySQLAdmin", kRegSz, "first"), kErrorSuccess);
  }
  {
    OpenKey sameKey(registry, "software\\zenlo\\CONTRACT", true);
    ASSERT_EQ(sameKey.code, kErrorSuccess);
    // Sixteen bytes holds "first" plus the terminator Wine adds.
    EXPECT_EQ(QueryValue(registry, sameKey.handle, "WINMYSQLADMIN", 16).bytes,
              ReadBack(*machine, kRegSz, "first"));
    // Writing under another case replaces the same value instead of adding one, as the read of
    // "second" below shows.
    EXPECT_EQ(SetValue(registry, sameKey.handle, "winmysqladmin", kRegSz, "second"), kErrorSuccess);
  }
  OpenKey key(registry, kKey, false);
  EXPECT_EQ(QueryValue(registry, key.handle, "WinmySQLAdmin", 16).bytes,
            ReadBack(*machine, kRegSz, "second"));
  // Deleting by another spelling removes the value under every spelling.
  EXPECT_EQ(registry.RegDeleteValueA(key.handle, "WINmysqlADMIN"), kErrorSuccess);
  EXPECT_EQ(QueryValue(registry, key.handle, "WinmySQLAdmin", 16).code, kErrorFileNotFound);
}

TEST_P(PlatformContract, RegistryValuesKeepTheirTypeAndExactBytes) {
  struct Row {
    const char* name;
    DWORD type;
    std::string bytes;
  };
  const Row rows[] = {
      {"three bytes, no terminator", kRegSz, "abc"},
      {"empty", kRegSz, ""},
      {"embedded NUL", kRegSz, "ab\0cd"s},
      {"terminated", kRegSz, "abc\0"s},
      {"dword", kRegDword, "\x0c\0\0\0"s},
      {"binary with every kind of byte", kRegBinary, "\0\x01\x7f\x80\xff\r\n"s},
      {"expandable", kRegExpandSz, "%SystemRoot%\0"s},
      {"", kRegSz, "the default value"},
  };
  // Rows are written first and read back afterwards, so each value must survive the writes that
  // follow it.
  OpenKey key(registry, kKey, true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The empty name writes the key's default value; ASSERT stops at the first failed write.
    ASSERT_EQ(SetValue(registry, key.handle, row.name, row.type, row.bytes), kErrorSuccess);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Sixteen-plus bytes suffices for every row, including a terminator Wine may add.
    const Query query = QueryValue(registry, key.handle, row.name, 64);
    EXPECT_EQ(query.code, kErrorSuccess);
    EXPECT_EQ(query.type, row.type);
    EXPECT_EQ(query.bytes, ReadBack(*machine, row.type, row.bytes));
    // The size the query reports must match the bytes it returned, after ReadBack's adjustment.
    EXPECT_EQ(query.size, query.bytes.size());
  }
}

TEST_P(PlatformContract, RegistryQueryReportsSizeFirstAndRefusesSmallBuffers) {
  OpenKey key(registry, kKey, true);
  ASSERT_EQ(SetValue(registry, key.handle, "V", kRegSz, "abcdef"), kErrorSuccess);

  DWORD type = 0;
  DWORD size = 0;
  // A null data pointer asks only for the type and the size the value needs.
  EXPECT_EQ(registry.RegQueryValueExA(key.handle, "V", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegSz);
  const std::string stored = ReadBack(*machine, kRegSz, "abcdef");  // 7 bytes under Wine
  EXPECT_EQ(size, stored.size());

  // Three bytes is smaller than the value on either system (6 or 7 bytes).
  const Query small = QueryValue(registry, key.handle, "V", 3);
  EXPECT_EQ(small.code, kErrorMoreData);
  EXPECT_EQ(small.size, stored.size());
  EXPECT_EQ(small.type, kUntouched);

  // A buffer of exactly the reported size succeeds.
  const Query exact = QueryValue(registry, key.handle, "V", static_cast<DWORD>(stored.size()));
  EXPECT_EQ(exact.code, kErrorSuccess);
  EXPECT_EQ(exact.bytes, stored);
}

TEST_P(PlatformContract, RegistryRefusesTheNullHandleAndMissingValues) {
  struct Row {
    const char* what;
    HKEY key;
    LONG code;
  };
  OpenKey key(registry, kKey, true);
  // The null handle is refused before any lookup; a valid handle reaches the lookup and finds no
  // value.
  const Row rows[] = {
      {"null handle", 0, kErrorInvalidHandle},
      {"missing value", key.handle, kErrorFileNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(registry.RegQueryValueExA(row.key, "Missing", &type, nullptr, &size), row.code);
    // Neither failure writes the type.
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(registry.RegDeleteValueA(row.key, "Missing"), row.code);
  }
  EXPECT_EQ(SetValue(registry, 0, "V", kRegSz, "abc"), kErrorInvalidHandle);
  EXPECT_EQ(registry.RegCloseKey(0), kErrorInvalidHandle);
}

TEST_P(PlatformContract, RegistryHandleWorksUntilClosed) {
  HKEY handle = 0;
  ASSERT_EQ(registry.RegCreateKeyA(kHkeyLocalMachine, kKey, &handle), kErrorSuccess);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(SetValue(registry, handle, "V", kRegDword, "\x01\0\0\0"s), kErrorSuccess);
  EXPECT_EQ(registry.RegCloseKey(handle), kErrorSuccess);
  // A second close of the same handle is refused, and the closed handle cannot be written through.
  EXPECT_EQ(registry.RegCloseKey(handle), kErrorInvalidHandle);
  EXPECT_EQ(SetValue(registry, handle, "V", kRegDword, "\x02\0\0\0"s), kErrorInvalidHandle);

  // Writing through one handle shows through another opened on the same key.
  OpenKey first(registry, kKey, false);
  OpenKey second(registry, kKey, true);
  EXPECT_EQ(SetValue(registry, first.handle, "W", kRegSz, "shared"), kErrorSuccess);
  EXPECT_EQ(QueryValue(registry, second.handle, "W", 16).bytes,
            ReadBack(*machine, kRegSz, "shared"));
  // The DWORD written before the first handle was closed is still there; its bytes are not a
  // string, so they are compared raw.
  EXPECT_EQ(QueryValue(registry, second.handle, "V", 16).bytes, "\x01\0\0\0"s);
}

TEST_P(PlatformContract, RegistryOpensBelowAnOpenKeyButNoOtherRoot) {
  OpenKey parent(registry, kKey, true);
  HKEY child = 0;
  // The path is taken relative to the open key, and both levels are created.
  ASSERT_EQ(registry.RegCreateKeyA(parent.handle, "Child\\Grandchild", &child), kErrorSuccess);
  EXPECT_EQ(SetValue(registry, child, "V", kRegSz, "below"), kErrorSuccess);
  EXPECT_EQ(registry.RegCloseKey(child), kErrorSuccess);
  OpenKey byFullPath(registry, std::string(kKey) + "\\Child\\Grandchild", false);
  EXPECT_EQ(QueryValue(registry, byFullPath.handle, "V", 16).bytes,
            ReadBack(*machine, kRegSz, "below"));

  // The predefined HKEY_CURRENT_USER value: only HKEY_LOCAL_MACHINE is served as a root.
  constexpr HKEY kCurrentUser = 0x80000001u;
  HKEY refused = 0xBAD;
  EXPECT_EQ(registry.RegOpenKeyA(kCurrentUser, "SOFTWARE", &refused), kErrorInvalidHandle);
  // A refused open zeroes the output handle.
  EXPECT_EQ(refused, 0u);
  // The null handle is refused as a parent for create as well.
  EXPECT_EQ(registry.RegCreateKeyA(0, "SOFTWARE", &refused), kErrorInvalidHandle);
}

TEST_P(PlatformContract, RegistryCreatingAnExistingKeyKeepsItsValues) {
  {
    OpenKey key(registry, kKey, true);
    ASSERT_EQ(SetValue(registry, key.handle, "Keep", kRegSz, "x"), kErrorSuccess);
  }
  // Creating a key that exists opens it and keeps its values.
  OpenKey again(registry, kKey, true);
  EXPECT_EQ(again.code, kErrorSuccess);
  EXPECT_EQ(QueryValue(registry, again.handle, "Keep", 16).bytes, ReadBack(*machine, kRegSz, "x"));
}

}  // namespace
}  // namespace contract
