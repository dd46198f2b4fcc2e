#include "queries/clientsql.h"

#include "queries/booksguard.h"
#include "queries/exactsum.h"
#include "queries/goodsrates.h"
#include "queries/queryrows.h"
#include "storage/sessionlimits.h"
#include "sqlitehandle.h"
#include "queries/stocklines.h"

#include <QSqlError>

#include <sqlite3.h>

namespace ClientSql {

namespace {

// Why a statement of a scope was refused.
enum Refusal { None = 0, Statement = 1, Transaction = 2, Scopes = 3 };

// Scopes open on this thread, and whether one of them refused a statement.
thread_local int t_depth = 0;
thread_local int t_refused = None;
// Whether the statement's user may write users' scopes.
thread_local bool t_scopesAllowed = false;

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

// Users, their passwords and their rights belong to the server's calls,
// which check the caller's rights: a client's statement reads the users
// with every password as NULL (in a WHERE as much as in what it returns),
// reads the rights, and changes only a user's scopes, and those only for a
// user who may manage users (AllowScopes).
bool UsersTable(const char* table) { return IsOneOf(table, { "userinfo", "userright", "rightinfo" }); }

int GuardUsers(int action, const char* first, const char* second)
{
    switch (action) {
    case SQLITE_READ:
        return Is(first, "userinfo") && Is(second, "f_password") ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        return UsersTable(first) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_UPDATE:
        if (!UsersTable(first))
            return SQLITE_OK;
        if (!Is(first, "userinfo") || !IsOneOf(second, { "store", "sell", "customer", "subject" }))
            return SQLITE_DENY;
        if (t_scopesAllowed)
            return SQLITE_OK;
        t_refused = t_refused ? t_refused : Scopes;
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// The statement check: lets everything through outside a client's scope.
int Authorize(void*, int action, const char* first, const char* second, const char*, const char*)
{
    if (t_depth == 0)
        return SQLITE_OK;
    if (const int users = GuardUsers(action, first, second); users != SQLITE_OK) {
        if (users == SQLITE_DENY)
            t_refused = t_refused ? t_refused : Statement;
        return users;
    }
    // No window begins or ends a transaction: a client's transaction would
    // hold the file's locks from one call to the next.
    if (action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT) {
        t_refused = t_refused ? t_refused : Transaction;
        return SQLITE_DENY;
    }
    if (Allowed(action, first, second))
        return SQLITE_OK;
    t_refused = t_refused ? t_refused : Statement;
    return SQLITE_DENY;
}

std::shared_ptr<ClientBounds::Bound> NewBound(Scope::Kind kind)
{
    const SessionLimits limits = CurrentSessionLimits();
    const int ms = kind == Scope::Kind::Write ? qMin(limits.writeTimeoutMs, limits.statementTimeoutMs) : limits.statementTimeoutMs;
    return std::make_shared<ClientBounds::Bound>(ms, ClientBounds::CurrentLink());
}

} // namespace

QString RefusedText() { return QStringLiteral("不允许执行此语句。"); }

QString TransactionRefusedText() { return QStringLiteral("不允许执行事务语句：客户端的每条语句各自提交。"); }

QString SeveralRefusedText() { return QStringLiteral("不允许一次执行多条语句：客户端每次只能发送一条语句。"); }

QString ScopesRefusedText() { return QStringLiteral("对不起，您没有此项操作的权限（用户管理权限）。"); }

bool MayNameUsers(const QString& sql) { return sql.contains(QLatin1String("userinfo"), Qt::CaseInsensitive); }

AllowScopes::AllowScopes(bool allowed) : m_outer(t_scopesAllowed) { t_scopesAllowed = allowed; }
AllowScopes::~AllowScopes() { t_scopesAllowed = m_outer; }

QString WithoutTrailingEmpties(const QString& sql)
{
    // Where the last token that is not a semicolon, a blank or a comment
    // ends; quoted names and literals are tokens whole, whatever they hold.
    qsizetype end = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace() || c == QLatin1Char(';')) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype line = sql.indexOf(QLatin1Char('\n'), i);
            i = line < 0 ? n : line + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            for (;;) {
                j = sql.indexOf(closing, j);
                if (j < 0) {
                    j = n; // unterminated: SQLite says what is wrong with it
                    break;
                }
                // A quote written twice is part of the literal.
                if (closing != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == closing) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            i = j;
            end = i;
        } else {
            ++i;
            end = i;
        }
    }
    return end < n && end > 0 ? sql.left(end) : sql;
}

bool OnlyReads(QSqlDatabase db, const QString& sql)
{
    sqlite3* connection = SqliteHandle(db);
    if (!connection)
        return false;
    // Prepared as a client's statement: a PRAGMA acts as it is prepared,
    // unless the check refuses it. A refused statement changes nothing
    // either; it is refused again where it runs.
    ++t_depth;
    const int outerRefused = t_refused;
    t_refused = None;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const bool prepared = sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement, nullptr) == SQLITE_OK;
    const bool reads = t_refused != None || (prepared && statement && sqlite3_stmt_readonly(statement));
    sqlite3_finalize(statement);
    t_refused = outerRefused;
    --t_depth;
    return reads;
}

bool PrepareConnection(QSqlDatabase db, bool guardBooks)
{
    sqlite3* connection = SqliteHandle(db);
    if (!connection || !InstallExactSums(db) || !InstallStockLines(db))
        return false;
    // The rates' check belongs to the writing connections; a reader that
    // cannot take it reads as well without it.
    InstallGoodsRateCheck(db);
    return (!guardBooks || BooksGuard::Install(connection))
        && sqlite3_set_authorizer(connection, Authorize, nullptr) == SQLITE_OK && ClientBounds::Prepare(connection);
}

Scope::Scope(Kind kind)
    : m_outerRefused(t_refused), m_bound(t_depth > 0 && ClientBounds::Current() ? ClientBounds::Current() : NewBound(kind)),
      m_entered(std::make_unique<ClientBounds::Enter>(m_bound))
{
    ++t_depth;
    t_refused = None;
}

Scope::Scope(const Carried& carried)
    : m_outerRefused(t_refused), m_bound(carried.bound ? carried.bound : NewBound(Kind::Read)),
      m_entered(std::make_unique<ClientBounds::Enter>(m_bound))
{
    ++t_depth;
    t_refused = None;
}

Scope::~Scope()
{
    --t_depth;
    t_refused = t_refused ? t_refused : m_outerRefused;
}

bool Scope::refused() const { return t_refused != None; }

bool Scope::stopped() const { return m_bound->Stopped() != ClientBounds::Stop::None; }

QString Scope::failureText(const QSqlError& error) const
{
    // Qt's driver prepares the first statement of a text and refuses the
    // rest with SQLITE_MISUSE and SQLite's "not an error".
    if (t_refused == None && !stopped() && error.nativeErrorCode().toInt() == SQLITE_MISUSE)
        return SeveralRefusedText();
    return failureText(SqlErrorText(error), error.nativeErrorCode().toInt());
}

QString Scope::failureText(const QString& databaseText, int sqliteCode) const
{
    if (t_refused == Transaction)
        return TransactionRefusedText();
    if (t_refused == Statement)
        return RefusedText();
    if (t_refused == Scopes)
        return ScopesRefusedText();
    if (stopped())
        return m_bound->Text(m_bound->Stopped());
    const QString bound = ClientBounds::ErrorText(sqliteCode);
    return bound.isEmpty() ? databaseText : bound;
}

bool Checking() { return t_depth > 0; }

Carried Carry() { return Carried { t_depth > 0 ? ClientBounds::Current() : nullptr }; }

} // namespace ClientSql
