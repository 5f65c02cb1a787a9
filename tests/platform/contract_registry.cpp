// Registry rows: result codes, handles, case rules and exact bytes under HKEY_LOCAL_MACHINE.
#include <cstdint>
#include <string>

#include "contract_machine.h"

namespace contract {
namespace {

using namespace platform;
using namespace std::string_literals;

constexpr char kKey[] = "SOFTWARE\\Zenlo\\Contract";
constexpr DWORD kUntouched = 0xDEAD;

// What RegQueryValueExA gave: its code, and the type, size and bytes it reported.
struct Query {
  LONG code;
  DWORD type;
  DWORD size;
  std::string bytes;
};

Query QueryValue(Registry& registry, HKEY key, const std::string& name, DWORD bufferSize) {
  Query query{0, kUntouched, bufferSize, std::string(bufferSize, '\x7f')};
  auto* data = reinterpret_cast<std::uint8_t*>(query.bytes.data());
  query.code = registry.RegQueryValueExA(key, name, &query.type, data, &query.size);
  if (query.code == ERROR_SUCCESS) query.bytes.resize(query.size);
  return query;
}

LONG SetValue(Registry& registry, HKEY key, const std::string& name, DWORD type,
              const std::string& bytes) {
  return registry.RegSetValueExA(key, name, type,
                                 reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size()));
}

// Opens a key for the length of a row and closes it after, checking the close.
class OpenKey {
 public:
  OpenKey(Registry& registry, const std::string& path, bool create) : registry_(registry) {
    code = create ? registry.RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &handle)
                  : registry.RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &handle);
  }
  ~OpenKey() {
    if (handle) {
      EXPECT_EQ(registry_.RegCloseKey(handle), ERROR_SUCCESS);
    }
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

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
      {"SOFTWARE\\Zenlo\\Contract\\Deep\\Deeper", ERROR_SUCCESS},  // every level was created
      {"SOFTWARE\\Zenlo\\Contract", ERROR_SUCCESS},
      {"software\\ZENLO\\contract\\DEEP", ERROR_SUCCESS},
      {"SOFTWARE\\\\Zenlo\\Contract", ERROR_SUCCESS},
      {"SOFTWARE\\Zenlo\\Contract\\", ERROR_SUCCESS},
      {"\\SOFTWARE\\Zenlo\\Contract", ERROR_BAD_PATHNAME},
      {"SOFTWARE\\Zenlo\\Missing", ERROR_FILE_NOT_FOUND},
      {"SOFTWARE\\Zenlo\\Contract\\Deep\\Deeper\\Missing", ERROR_FILE_NOT_FOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    OpenKey key(registry, row.path, false);
    EXPECT_EQ(key.code, row.code);
    if (row.code != ERROR_SUCCESS) {
      EXPECT_EQ(key.handle, 0u);
    }
  }
  // Creating refuses a leading separator too, and opening created nothing.
  OpenKey refused(registry, "\\SOFTWARE\\Refused", true);
  EXPECT_EQ(refused.code, ERROR_BAD_PATHNAME);
  EXPECT_EQ(refused.handle, 0u);
  OpenKey missing(registry, "SOFTWARE\\Zenlo\\Missing", false);
  EXPECT_EQ(missing.code, ERROR_FILE_NOT_FOUND);
}

TEST_P(PlatformContract, RegistryKeyAndValueNamesIgnoreCase) {
  {
    OpenKey key(registry, kKey, true);
    EXPECT_EQ(SetValue(registry, key.handle, "WinmySQLAdmin", REG_SZ, "first"), ERROR_SUCCESS);
  }
  {
    OpenKey sameKey(registry, "software\\zenlo\\CONTRACT", true);
    ASSERT_EQ(sameKey.code, ERROR_SUCCESS);
    EXPECT_EQ(QueryValue(registry, sameKey.handle, "WINMYSQLADMIN", 16).bytes, "first");
    EXPECT_EQ(SetValue(registry, sameKey.handle, "winmysqladmin", REG_SZ, "second"), ERROR_SUCCESS);
  }
  OpenKey key(registry, kKey, false);
  EXPECT_EQ(QueryValue(registry, key.handle, "WinmySQLAdmin", 16).bytes, "second");
  EXPECT_EQ(registry.RegDeleteValueA(key.handle, "WINmysqlADMIN"), ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(registry, key.handle, "WinmySQLAdmin", 16).code, ERROR_FILE_NOT_FOUND);
}

TEST_P(PlatformContract, RegistryValuesKeepTheirTypeAndExactBytes) {
  struct Row {
    const char* name;
    DWORD type;
    std::string bytes;
  };
  const Row rows[] = {
      {"three bytes, no terminator", REG_SZ, "abc"},
      {"empty", REG_SZ, ""},
      {"embedded NUL", REG_SZ, "ab\0cd"s},
      {"terminated", REG_SZ, "abc\0"s},
      {"dword", REG_DWORD, "\x0c\0\0\0"s},
      {"binary with every kind of byte", REG_BINARY, "\0\x01\x7f\x80\xff\r\n"s},
      {"expandable", REG_EXPAND_SZ, "%SystemRoot%\0"s},
      {"", REG_SZ, "the default value"},
  };
  OpenKey key(registry, kKey, true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(SetValue(registry, key.handle, row.name, row.type, row.bytes), ERROR_SUCCESS);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Query query = QueryValue(registry, key.handle, row.name, 64);
    EXPECT_EQ(query.code, ERROR_SUCCESS);
    EXPECT_EQ(query.type, row.type);
    EXPECT_EQ(query.size, row.bytes.size());
    EXPECT_EQ(query.bytes, row.bytes);
  }
}

TEST_P(PlatformContract, RegistryQueryReportsSizeFirstAndRefusesSmallBuffers) {
  OpenKey key(registry, kKey, true);
  ASSERT_EQ(SetValue(registry, key.handle, "V", REG_SZ, "abcdef"), ERROR_SUCCESS);

  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(registry.RegQueryValueExA(key.handle, "V", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);

  const Query small = QueryValue(registry, key.handle, "V", 3);
  EXPECT_EQ(small.code, ERROR_MORE_DATA);
  EXPECT_EQ(small.size, 6u);
  EXPECT_EQ(small.type, kUntouched);

  const Query exact = QueryValue(registry, key.handle, "V", 6);
  EXPECT_EQ(exact.code, ERROR_SUCCESS);
  EXPECT_EQ(exact.bytes, "abcdef");
}

TEST_P(PlatformContract, RegistryRefusesTheNullHandleAndMissingValues) {
  struct Row {
    const char* what;
    HKEY key;
    LONG code;
  };
  OpenKey key(registry, kKey, true);
  const Row rows[] = {
      {"null handle", 0, ERROR_INVALID_HANDLE},
      {"missing value", key.handle, ERROR_FILE_NOT_FOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(registry.RegQueryValueExA(row.key, "Missing", &type, nullptr, &size), row.code);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(registry.RegDeleteValueA(row.key, "Missing"), row.code);
  }
  EXPECT_EQ(SetValue(registry, 0, "V", REG_SZ, "abc"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registry.RegCloseKey(0), ERROR_INVALID_HANDLE);
}

TEST_P(PlatformContract, RegistryHandleWorksUntilClosed) {
  HKEY handle = 0;
  ASSERT_EQ(registry.RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &handle), ERROR_SUCCESS);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(SetValue(registry, handle, "V", REG_DWORD, "\x01\0\0\0"s), ERROR_SUCCESS);
  EXPECT_EQ(registry.RegCloseKey(handle), ERROR_SUCCESS);
  EXPECT_EQ(registry.RegCloseKey(handle), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetValue(registry, handle, "V", REG_DWORD, "\x02\0\0\0"s), ERROR_INVALID_HANDLE);

  // Writing through one handle shows through another opened on the same key.
  OpenKey first(registry, kKey, false);
  OpenKey second(registry, kKey, true);
  EXPECT_EQ(SetValue(registry, first.handle, "W", REG_SZ, "shared"), ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(registry, second.handle, "W", 16).bytes, "shared");
  EXPECT_EQ(QueryValue(registry, second.handle, "V", 16).bytes, "\x01\0\0\0"s);
}

TEST_P(PlatformContract, RegistryOpensBelowAnOpenKeyButNoOtherRoot) {
  OpenKey parent(registry, kKey, true);
  HKEY child = 0;
  ASSERT_EQ(registry.RegCreateKeyA(parent.handle, "Child\\Grandchild", &child), ERROR_SUCCESS);
  EXPECT_EQ(SetValue(registry, child, "V", REG_SZ, "below"), ERROR_SUCCESS);
  EXPECT_EQ(registry.RegCloseKey(child), ERROR_SUCCESS);
  OpenKey byFullPath(registry, std::string(kKey) + "\\Child\\Grandchild", false);
  EXPECT_EQ(QueryValue(registry, byFullPath.handle, "V", 16).bytes, "below");

  constexpr HKEY kCurrentUser = 0x80000001u;
  HKEY refused = 0xBAD;
  EXPECT_EQ(registry.RegOpenKeyA(kCurrentUser, "SOFTWARE", &refused), ERROR_INVALID_HANDLE);
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(registry.RegCreateKeyA(0, "SOFTWARE", &refused), ERROR_INVALID_HANDLE);
}

TEST_P(PlatformContract, RegistryCreatingAnExistingKeyKeepsItsValues) {
  {
    OpenKey key(registry, kKey, true);
    ASSERT_EQ(SetValue(registry, key.handle, "Keep", REG_SZ, "x"), ERROR_SUCCESS);
  }
  OpenKey again(registry, kKey, true);
  EXPECT_EQ(again.code, ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(registry, again.handle, "Keep", 16).bytes, "x");
}

}  // namespace
}  // namespace contract
