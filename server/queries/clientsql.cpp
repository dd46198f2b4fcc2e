#include "queries/clientsql.h"

#include "queries/booksguard.h"
#include "queries/clientwrites.h"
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
enum Refusal { None = 0, Statement = 1, Transaction = 2, Worded = 3 };

// Scopes open on this thread, and whether one of them refused a statement
// (with the refusal's own words when it has them).
thread_local int t_depth = 0;
thread_local int t_refused = None;
thread_local QString t_refusedText;
// The rights of the user whose statements run on this thread.
thread_local const Rights* t_rights = nullptr;

// What the check of a connection is told by its user data: whether the
// connection's guard was installed whole.
const int kGuarded = 1;
const int kUnguarded = 0;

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

int Refuse(int why, const QString& text = QString())
{
    if (t_refused == None) {
        t_refused = text.isEmpty() ? why : Worded;
        t_refusedText = text;
    }
    return SQLITE_DENY;
}

// A write of the rows of the account set: only what the declared list
// holds, for a user holding the write's right.
int AuthorizeWrite(const char* database, const ClientWrites::Write* write, const QString& what)
{
    // No client's statement makes a temporary table, nor writes the
    // schema: a write is the account set's (main) or nothing.
    if (!write || (database && !Is(database, "main")))
        return Refuse(Worded, ListRefusedText(what));
    if (!MayByRight(write->right))
        return Refuse(Worded, RightRefusedText(write->right.split(QLatin1Char('|')).join(QStringLiteral("或"))));
    return SQLITE_OK;
}

// The statement check: lets everything through outside a client's scope.
int Authorize(void* guard, int action, const char* first, const char* second, const char* database, const char*)
{
    if (t_depth == 0)
        return SQLITE_OK;
    // A connection whose guard is not whole runs no client's statement.
    if (!guard || *static_cast<const int*>(guard) != kGuarded)
        return Refuse(Worded, UnguardedText());
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Every password reads as NULL, in a WHERE as much as in what a
        // statement returns.
        return Is(first, "userinfo") && Is(second, "f_password") ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_UPDATE:
        // The schema's own rows: SQLite keeps them from a statement's writes
        // (writable_schema is refused), and creating, altering or dropping
        // is refused by its own action.
        if (IsOneOf(first, { "sqlite_master", "sqlite_temp_master", "sqlite_schema", "sqlite_temp_schema" }))
            return SQLITE_OK;
        if (action == SQLITE_INSERT)
            return AuthorizeWrite(database, ClientWrites::FindInsert(QString::fromUtf8(first)), QString::fromUtf8(first));
        if (action == SQLITE_DELETE)
            return AuthorizeWrite(database, ClientWrites::FindDelete(QString::fromUtf8(first)), QString::fromUtf8(first));
        return AuthorizeWrite(database, ClientWrites::Find(QString::fromUtf8(first), QString::fromUtf8(second)),
                              QString::fromUtf8(first) + QLatin1Char('.') + QString::fromUtf8(second));
    case SQLITE_FUNCTION:
        return FileFunction(second) ? Refuse(Statement) : SQLITE_OK;
    case SQLITE_PRAGMA:
        return ReadingPragma(first, second) ? SQLITE_OK : Refuse(Statement);
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // No window begins or ends a transaction: a client's transaction
        // would hold the file's locks from one call to the next.
        return Refuse(Transaction);
    default:
        // ATTACH, DETACH (VACUUM attaches its target), REINDEX, ANALYZE,
        // and creating, altering or dropping anything: tables, indexes,
        // views, virtual tables and triggers (which would run inside the
        // server's own writes), temporary ones too, which no client uses.
        return Refuse(Statement);
    }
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

QString ListRefusedText(const QString& what)
{
    return QStringLiteral("不允许用语句修改【%1】：只有服务器的相应操作才能修改它，请用相应的窗口。").arg(what);
}

QString RightRefusedText(const QString& right) { return QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(right); }

QString ScopesRefusedText() { return RightRefusedText(QStringLiteral("用户管理权限")); }

QString UnguardedText() { return QStringLiteral("服务器未能为此连接装好语句的检查，不执行客户端的语句，请与管理员联系。"); }

Rights::Rights(std::function<bool(const QString&)> holds) : m_holds(std::move(holds)), m_outer(t_rights) { t_rights = this; }
Rights::~Rights() { t_rights = m_outer; }

bool Rights::Holds(const QString& right) const
{
    const auto it = m_known.constFind(right);
    if (it != m_known.constEnd())
        return *it;
    bool held = false;
    try {
        held = m_holds && m_holds(right);
    } catch (...) {
        held = false;
    }
    m_known.insert(right, held);
    return held;
}

bool MayByRight(const QString& rights)
{
    if (rights.isEmpty())
        return true;
    if (!t_rights)
        return false;
    for (const QString& right : rights.split(QLatin1Char('|')))
        if (t_rights->Holds(right))
            return true;
    return false;
}

bool MayEnter(const QString& djtype)
{
    const QString right = ClientWrites::EntryRightOf(djtype);
    return !right.isEmpty() && MayByRight(right);
}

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

bool PrepareConnection(QSqlDatabase db, bool guardRows, bool* unguarded)
{
    sqlite3* connection = SqliteHandle(db);
    if (!connection)
        return false;
    const bool functions = InstallExactSums(db) && InstallStockLines(db);
    // The rates' check belongs to the writing connections; a reader that
    // cannot take it reads as well without it.
    InstallGoodsRateCheck(db);
    // The check goes on whatever else failed: without the whole guard it
    // refuses every client's statement on this connection.
    const bool guarded = (!guardRows || BooksGuard::Install(connection)) && ClientBounds::Prepare(connection);
    const bool checked = sqlite3_set_authorizer(connection, Authorize, const_cast<int*>(guarded ? &kGuarded : &kUnguarded)) == SQLITE_OK;
    if (unguarded)
        *unguarded = !guarded;
    return functions && guarded && checked;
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
    if (t_refused == Worded)
        return t_refusedText;
    if (t_refused == Transaction)
        return TransactionRefusedText();
    if (t_refused == Statement)
        return RefusedText();
    if (stopped())
        return m_bound->Text(m_bound->Stopped());
    const QString bound = ClientBounds::ErrorText(sqliteCode);
    return bound.isEmpty() ? databaseText : bound;
}

bool Checking() { return t_depth > 0; }

Carried Carry() { return Carried { t_depth > 0 ? ClientBounds::Current() : nullptr }; }

} // namespace ClientSql
