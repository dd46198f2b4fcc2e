#include "clientsql.h"

#include "exactsum.h"
#include "sqlitehandle.h"
#include "stocklines.h"

#include <sqlite3.h>

namespace ClientSql {

namespace {

// Scopes open on this thread, and whether one of them refused a statement.
thread_local int t_depth = 0;
thread_local bool t_refused = false;

bool Is(const char* text, const char* wanted) { return text && sqlite3_stricmp(text, wanted) == 0; }

bool IsOneOf(const char* text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (Is(text, name))
            return true;
    return false;
}

// A PRAGMA that only reads: one whose argument names what to read, or one
// without an argument that is not an action.
bool ReadingPragma(const char* name, const char* argument)
{
    if (IsOneOf(name, { "table_info", "table_xinfo", "index_info", "index_xinfo", "index_list", "foreign_key_list",
                        "foreign_key_check", "integrity_check", "quick_check" }))
        return true;
    return !argument && !IsOneOf(name, { "optimize", "shrink_memory", "wal_checkpoint", "incremental_vacuum" });
}

// Functions that load code or reach files (those of SQLite's shell and
// extensions too, should they ever be linked in).
bool FileFunction(const char* name)
{
    return IsOneOf(name, { "load_extension", "readfile", "writefile", "edit", "fts3_tokenizer", "zipfile", "zipfile_cds",
                           "sqlar_compress", "sqlar_uncompress", "lsmode" });
}

bool Allowed(int action, const char* first, const char* second)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    // Rows of any table; SQLite itself keeps the schema table from being
    // written unless writable_schema is on, which is refused below.
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return true;
    case SQLITE_FUNCTION:
        return !FileFunction(second);
    case SQLITE_PRAGMA:
        return ReadingPragma(first, second);
    default:
        // ATTACH, DETACH (VACUUM attaches its target), REINDEX, ANALYZE,
        // and creating, altering or dropping anything: tables, indexes,
        // views, virtual tables and triggers (which would run inside the
        // server's own writes), temporary ones too, which no client uses.
        return false;
    }
}

// The statement check: lets everything through outside a client's scope.
int Authorize(void*, int action, const char* first, const char* second, const char*, const char*)
{
    if (t_depth == 0)
        return SQLITE_OK;
    if (Allowed(action, first, second))
        return SQLITE_OK;
    t_refused = true;
    return SQLITE_DENY;
}

} // namespace

QString RefusedText() { return QStringLiteral("不允许执行此语句。"); }

bool PrepareConnection(QSqlDatabase db)
{
    sqlite3* connection = SqliteHandle(db);
    return connection && InstallExactSums(db) && InstallStockLines(db)
        && sqlite3_set_authorizer(connection, Authorize, nullptr) == SQLITE_OK;
}

Scope::Scope() : m_outerRefused(t_refused)
{
    ++t_depth;
    t_refused = false;
}

Scope::~Scope()
{
    --t_depth;
    t_refused = t_refused || m_outerRefused;
}

bool Scope::refused() const { return t_refused; }

bool Checking() { return t_depth > 0; }

} // namespace ClientSql
