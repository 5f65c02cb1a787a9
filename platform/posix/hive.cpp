// HKEY_LOCAL_MACHINE of the emulated machine: keys and values in one SQLite file.
#include "hive.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/error.h"
#include "platform/win_text.h"
#include "rules/registry.h"

namespace platform::posix {

namespace {

// The schema, exactly as sqlite_master keeps it: a hive holding anything else is not ours.
constexpr const char* kSchema[][2] = {
    {"keys",
     "CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES keys(id) ON DELETE "
     "CASCADE, name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE (parent, fold))"},
    {"vals",
     "CREATE TABLE vals (key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE, name TEXT "
     "NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY "
     "(key, fold)) WITHOUT ROWID"},
};

// Turns a SQLite result into a Windows code. The mask keeps the primary code of an extended one,
// so SQLITE_IOERR_READ (266) reads as SQLITE_IOERR (10) and falls through to the I/O failure at
// the end; SQLITE_BUSY ends there too.
DWORD CodeOf(int sqliteResult) {
  switch (sqliteResult & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kErrorSuccess;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return kErrorRegistryCorrupt;
    case SQLITE_FULL:
      return kErrorDiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return kErrorAccessDenied;
    case SQLITE_CONSTRAINT:
      return kErrorKeyDeleted;  // the parent row went away
  }
  return kErrorRegistryIoFailed;  // a lock held past the wait, an I/O error
}

// A step failed below a call: unwinds to the call, which reports its code.
struct StepFailed {
  int result;
};

// Throws for every result other than OK, ROW or DONE, and returns the result so that Step can tell
// a row from the end.
int Check(int result) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE)
    throw StepFailed{result};
  return result;
}

// A prepared statement owned for the connection's life; the persistent flag hints to SQLite that
// it will be used many times.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// One use of a cached statement: binds, steps, and resets it when done.
class Query {
 public:
  // The statement must not be in use by another Query at the same time, since both would share its
  // bindings and cursor.
  explicit Query(Statement& statement) : stmt_(statement.get()) {}
  // Runs on every exit, a thrown StepFailed included, so the next use of the cached statement
  // starts unbound and from its first row. KeyPath relies on this when it reuses one statement on
  // each pass of its loop.
  ~Query() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // Parameters count from 1, so the pre-increment gives the first Bind index 1, and calls must
  // follow the order of the `?` marks.
  Query& Bind(std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, ++index_, value));
    return *this;
  }
  Query& BindText(std::string_view text) {
    // An empty view's data() may be null, which would bind NULL and break the NOT NULL columns; ""
    // binds an empty text instead. SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries
    // such as AsciiFold's result may die before the step.
    Check(sqlite3_bind_text(stmt_, ++index_, text.empty() ? "" : text.data(),
                            static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Query& BindBlob(std::string_view bytes) {
    // A null pointer would bind NULL; an empty value is a zero-length blob.
    Check(sqlite3_bind_blob(stmt_, ++index_, bytes.empty() ? "" : bytes.data(),
                            static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  bool Step() { return Check(sqlite3_step(stmt_)) == SQLITE_ROW; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Bytes(int column) const {
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; both read as an
    // empty string.
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
  }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_;
  int index_ = 0;
};

}  // namespace

struct Hive::Impl {
  std::filesystem::path file;
  HiveOptions options;
  sqlite3* db = nullptr;
  std::mutex mutex;  // one transaction at a time on this connection
  // Cached statements keyed by the literal's address, not its text.
  std::map<const char*, std::unique_ptr<Statement>> statements;

  // Statements are finalized before the close, because sqlite3_close refuses a connection that
  // still has unfinalized statements.
  ~Impl() {
    statements.clear();
    sqlite3_close(db);
  }

  [[noreturn]] void ThrowDamaged() const {
    throw Error("Open the registry hive", file.string(), kErrorRegistryCorrupt);
  }

  void Exec(const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

  Statement& Prepare(const char* sql) {
    auto& slot = statements[sql];
    if (!slot) slot = std::make_unique<Statement>(db, sql);
    return *slot;
  }

  // Runs `body` as one transaction and turns a failed step into its Windows code.
  template <typename Body>
  DWORD Transaction(bool write, Body body) {
    // The lock covers the whole transaction, so no two calls interleave their statements on the
    // shared connection.
    std::lock_guard lock(mutex);
    try {
      // A writer takes the write lock up front: upgrading a read lock later could fail at
      // once with SQLITE_BUSY instead of waiting.
      Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (const StepFailed& failed) {
      // No transaction was begun, so there is nothing to roll back.
      return CodeOf(failed.result);
    }
    try {
      // A body that returns an error rolls back whatever it wrote; a COMMIT that fails throws into
      // the handler below and is rolled back too.
      const DWORD code = body();
      if (code == kErrorSuccess) {
        Exec("COMMIT");
      } else {
        Exec("ROLLBACK");
      }
      return code;
    } catch (const StepFailed& failed) {
      // Called directly rather than through Exec, so that a failing rollback cannot throw out of
      // the handler.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return CodeOf(failed.result);
    }
  }

  bool KeyExists(KeyId key) {
    Query query(Prepare("SELECT 1 FROM keys WHERE id = ?"));
    return query.Bind(key).Step();
  }

  std::optional<KeyId> FindChild(KeyId parent, std::string_view name) {
    Query query(Prepare("SELECT id FROM keys WHERE parent = ? AND fold = ?"));
    // Names are matched by their folded form, so "SOFTWARE" finds the child stored as "Software".
    if (!query.Bind(parent).BindText(AsciiFold(name)).Step()) return std::nullopt;
    return query.Int(0);
  }

  KeyId AddChild(KeyId parent, std::string_view name) {
    Query query(Prepare("INSERT INTO keys (parent, name, fold) VALUES (?, ?, ?)"));
    query.Bind(parent).BindText(name).BindText(AsciiFold(name)).Step();
    // A parent deleted meanwhile fails the foreign key with SQLITE_CONSTRAINT, which CodeOf
    // reports as a deleted key.
    return sqlite3_last_insert_rowid(db);
  }

  // Follows `path` one level at a time from `from`. For example, "Software\Foo" from the root,
  // with only Software present, finds Software's id and then adds Foo when `create` is set, or
  // returns file not found when it is not. A `from` that is gone is reported before any level is
  // read.
  DWORD Walk(KeyId from, std::string_view path, bool create, KeyId* key) {
    std::vector<std::string_view> levels;
    if (const DWORD code = rules::SplitKeyPath(path, &levels)) return code;
    if (!KeyExists(from)) return kErrorKeyDeleted;
    KeyId current = from;
    for (std::string_view level : levels) {
      std::optional<KeyId> child = FindChild(current, level);
      if (!child) {
        if (!create) return kErrorFileNotFound;
        child = AddChild(current, level);
      }
      current = *child;
    }
    *key = current;
    return kErrorSuccess;
  }

  void Open() {
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    // The file is created only when it is missing. NOMUTEX leaves all serialization to Impl's own
    // mutex.
    const int flags =
        SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      const int code = db ? sqlite3_errcode(db) : SQLITE_CANTOPEN;
      throw Error("Open the registry hive", file.string(),
                  code == SQLITE_NOTADB ? kErrorRegistryCorrupt : kErrorAccessDenied);
    }
    // SQLite's own busy handler sleeps between tries: the wait costs no CPU.
    sqlite3_busy_timeout(db, static_cast<int>(options.lockWait.count()));
    // Primary codes only, which is what CodeOf expects.
    sqlite3_extended_result_codes(db, 0);
    // Checks come before anything that could write, so a damaged file stays as it was.
    Verify();
    try {
      // Foreign keys are per connection and off by default; DeleteKey's cascade to subkeys and
      // values, and AddChild's refusal of a missing parent, depend on this.
      Exec("PRAGMA foreign_keys = ON");
      Exec("PRAGMA synchronous = FULL");
      if (!HasSchema()) CreateSchema();
    } catch (const StepFailed& failed) {
      throw Error("Open the registry hive", file.string(), CodeOf(failed.result));
    }
  }

  // Throws a registry-corrupt Error when the integrity check finds damage and an error with the
  // failing code otherwise. A file without our schema passes only when it holds no table at all.
  void Verify() {
    try {
      Query check(Prepare("PRAGMA integrity_check"));
      // A sound database answers with a single row "ok".
      if (!check.Step() || check.Bytes(0) != "ok") ThrowDamaged();
    } catch (const StepFailed& failed) {
      if (CodeOf(failed.result) == kErrorRegistryCorrupt) ThrowDamaged();
      throw Error("Open the registry hive", file.string(), CodeOf(failed.result));
    }
    if (HasSchema()) return;
    // Only a database without any table is new (a hive whose creation never finished).
    Query any(Prepare("SELECT 1 FROM sqlite_master"));
    if (any.Step()) ThrowDamaged();
  }

  // True when the file holds exactly our tables and the root key.
  bool HasSchema() {
    // Automatic indexes have a NULL sql and are left out. Because the rows come ordered by name,
    // they are compared position by position with kSchema, whose entries are in that same order
    // ("keys" before "vals"); an extra table, index or trigger makes the count run past the end.
    Query tables(
        Prepare("SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'index', 'view', "
                "'trigger') AND sql IS NOT NULL ORDER BY name"));
    std::size_t count = 0;
    while (tables.Step()) {
      if (count >= std::size(kSchema) || tables.Bytes(0) != kSchema[count][0] ||
          tables.Bytes(1) != kSchema[count][1]) {
        return false;
      }
      ++count;
    }
    if (count != std::size(kSchema)) return false;
    Query root(Prepare("SELECT 1 FROM keys WHERE id = 1 AND parent IS NULL"));
    return root.Step();
  }

  void CreateSchema() {
    // Set before BEGIN, since the journal mode cannot change inside a transaction.
    Exec("PRAGMA journal_mode = WAL");
    Exec("BEGIN IMMEDIATE");
    try {
      // Another process may have created it while this one waited for the lock.
      Query any(Prepare("SELECT 1 FROM sqlite_master"));
      // Any table means the other process finished first, and its schema is then checked below
      // rather than made again.
      const bool created = any.Step();
      if (!created) {
        for (const auto& table : kSchema) Exec(table[1]);
        Exec("INSERT INTO keys (id, parent, name, fold) VALUES (1, NULL, '', '')");
      }
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    statements.clear();  // prepared against the empty schema
    // Whatever was there after the lock must be exactly ours, or the file is treated as damaged.
    if (!HasSchema()) ThrowDamaged();
  }
};

// Throws an Error when the file cannot be opened or is not a sound hive, so a constructed Hive
// always has its schema and root key.
Hive::Hive(const std::filesystem::path& file, const HiveOptions& options)
    : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
  impl_->options = options;
  impl_->Open();
}

Hive::~Hive() = default;

const std::filesystem::path& Hive::file() const { return impl_->file; }

DWORD Hive::OpenKey(KeyId from, std::string_view path, KeyId* key) {
  KeyId found = 0;
  const DWORD code =
      impl_->Transaction(false, [&] { return impl_->Walk(from, path, false, &found); });
  // `key` is left untouched on failure.
  if (code == kErrorSuccess) *key = found;
  return code;
}

DWORD Hive::CreateKey(KeyId from, std::string_view path, KeyId* key) {
  KeyId found = 0;
  const DWORD code =
      impl_->Transaction(true, [&] { return impl_->Walk(from, path, true, &found); });
  if (code == kErrorSuccess) *key = found;
  return code;
}

DWORD Hive::QueryValue(KeyId key, std::string_view name, HiveValue* value) {
  return impl_->Transaction(false, [&]() -> DWORD {
    Query query(impl_->Prepare("SELECT name, type, data FROM vals WHERE key = ? AND fold = ?"));
    if (!query.Bind(key).BindText(AsciiFold(name)).Step()) {
      // Tells a missing value in a live key from a key deleted meanwhile.
      return impl_->KeyExists(key) ? kErrorFileNotFound : kErrorKeyDeleted;
    }
    *value = {query.Bytes(0), static_cast<DWORD>(query.Int(1)), query.Bytes(2)};
    return kErrorSuccess;
  });
}

DWORD Hive::SetValue(KeyId key, std::string_view name, DWORD type, std::string_view bytes) {
  return impl_->Transaction(true, [&]() -> DWORD {
    if (!impl_->KeyExists(key)) return kErrorKeyDeleted;
    // An existing value keeps the spelling of its name, as the registry does.
    Query query(impl_->Prepare(
        "INSERT INTO vals (key, name, fold, type, data) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data"));
    // The name is still bound for a new row, while an existing row keeps its own spelling.
    query.Bind(key).BindText(name).BindText(AsciiFold(name)).Bind(type).BindBlob(bytes).Step();
    return kErrorSuccess;
  });
}

DWORD Hive::DeleteValue(KeyId key, std::string_view name) {
  return impl_->Transaction(true, [&]() -> DWORD {
    Query query(impl_->Prepare("DELETE FROM vals WHERE key = ? AND fold = ?"));
    query.Bind(key).BindText(AsciiFold(name)).Step();
    // sqlite3_changes counts the rows removed by this DELETE alone.
    if (sqlite3_changes(impl_->db) > 0) return kErrorSuccess;
    return impl_->KeyExists(key) ? kErrorFileNotFound : kErrorKeyDeleted;
  });
}

DWORD Hive::ListSubkeys(KeyId key, std::vector<HiveKey>* subkeys) {
  std::vector<HiveKey> found;
  const DWORD code = impl_->Transaction(false, [&]() -> DWORD {
    if (!impl_->KeyExists(key)) return kErrorKeyDeleted;
    Query query(impl_->Prepare("SELECT name, id FROM keys WHERE parent = ?"));
    query.Bind(key);
    while (query.Step()) found.push_back({query.Bytes(0), query.Int(1)});
    return kErrorSuccess;
  });
  if (code != kErrorSuccess) return code;
  // The sort runs after the transaction and its lock have ended, in the order a case-insensitive
  // listing shows.
  std::sort(found.begin(), found.end(),
            [](const HiveKey& a, const HiveKey& b) { return LessIgnoreCase(a.name, b.name); });
  *subkeys = std::move(found);
  return code;
}

DWORD Hive::ListValues(KeyId key, std::vector<HiveValue>* values) {
  std::vector<HiveValue> found;
  const DWORD code = impl_->Transaction(false, [&]() -> DWORD {
    if (!impl_->KeyExists(key)) return kErrorKeyDeleted;
    Query query(impl_->Prepare("SELECT name, type, data FROM vals WHERE key = ?"));
    query.Bind(key);
    while (query.Step()) {
      found.push_back({query.Bytes(0), static_cast<DWORD>(query.Int(1)), query.Bytes(2)});
    }
    return kErrorSuccess;
  });
  if (code != kErrorSuccess) return code;
  std::sort(found.begin(), found.end(),
            [](const HiveValue& a, const HiveValue& b) { return LessIgnoreCase(a.name, b.name); });
  *values = std::move(found);
  return code;
}

DWORD Hive::KeyPath(KeyId key, std::string* path) {
  std::string found;
  const DWORD code = impl_->Transaction(false, [&]() -> DWORD {
    // Climbs parent by parent and prepends each name, so Foo under Software under the root yields
    // "Software\Foo"; the root itself yields an empty path.
    for (KeyId current = key; current != kRoot;) {
      Query query(impl_->Prepare("SELECT parent, name FROM keys WHERE id = ?"));
      if (!query.Bind(current).Step()) return kErrorKeyDeleted;
      std::string name = query.Bytes(1);
      if (!found.empty()) name.append(1, '\\').append(found);
      found = std::move(name);
      current = query.Int(0);
    }
    return kErrorSuccess;
  });
  if (code == kErrorSuccess) *path = std::move(found);
  return code;
}

DWORD Hive::DeleteKey(KeyId key) {
  // The root is never deleted. Any other key takes its subkeys and values with it through the ON
  // DELETE CASCADE of both tables.
  if (key == kRoot) return kErrorAccessDenied;
  return impl_->Transaction(true, [&]() -> DWORD {
    Query query(impl_->Prepare("DELETE FROM keys WHERE id = ?"));
    query.Bind(key).Step();
    return sqlite3_changes(impl_->db) > 0 ? kErrorSuccess : kErrorKeyDeleted;
  });
}

}  // namespace platform::posix
