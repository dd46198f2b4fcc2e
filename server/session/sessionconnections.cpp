#include "session/sessionconnections.h"

#include "storage/logframes.h"
#include "queries/clientsql.h"
#include "reportindexes.h"
#include "schema.h"
#include "session/serverlog.h"
#include "session/settingscache.h"
#include "sqlitehandle.h"

#include <QFile>
#include <QSqlQuery>

#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>

QString GateKeyOf(const QSqlDatabase& db)
{
    const QString name = db.databaseName();
    const qsizetype options = name.indexOf(QLatin1Char('?'));
    return options < 0 ? name : name.left(options);
}

namespace {

QString WriterName(const QString& name) { return name + QStringLiteral("-writer"); }
QString StatementsName(const QString& name) { return name + QStringLiteral("-statements"); }

// The URI options of a writing connection to the file at path: the shared
// page cache, under a name of the file itself (its device and inode). SQLite
// shares a cache between connections that open the same file name through
// the same VFS, so a file removed and made anew under the same name never
// joins the cache of the one that was there before. The files of that VFS
// count what a client's change writes (logframes.h).
QString WriterUriOptions(const QString& path)
{
    const QString shared = QStringLiteral("cache=shared");
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return shared; // nothing to open: the open fails and says why
    // Over the default file system as it is now, as the reading connections'
    // are: one registered over another before keeps the one it was made over.
    const sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base || !base->zName)
        return shared;
    const QByteArray vfs = QByteArray(base->zName) + "-inode-" + QByteArray::number(quint64(file.st_dev)) + '-' + QByteArray::number(quint64(file.st_ino));
    if (!LogFrames::Register(vfs))
        return shared;
    return shared + QStringLiteral("&vfs=") + QString::fromLatin1(vfs);
}

// The size the log is cut back to once it was checkpointed whole and begins
// again: far above what it reaches between two automatic checkpoints.
constexpr qint64 kLogSizeLimit = 64 * 1024 * 1024;

// A connection with the functions of our own that its statements may call,
// and the check of the statements clients send through it (with the rules
// of rows on the one that writes them).
QSqlDatabase OpenConnection(const QString& path, const QString& name, const QString& uriOptions, QString* error, bool guardRows = false)
{
    QSqlDatabase conn = OpenDatabaseFile(path, name, error, uriOptions);
    if (conn.isOpen()) {
        bool unguarded = false;
        ClientSql::PrepareConnection(conn, guardRows, &unguarded);
        if (unguarded)
            ServerLog::Write(QStringLiteral("连接“%1”未能装好客户端语句的检查，此连接上不执行客户端的语句。").arg(conn.connectionName()));
        QSqlQuery(conn).exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(kLogSizeLimit));
    }
    return conn;
}

} // namespace

bool OpenSessionConnections(Session& session, const QString& path, const QString& name, QString* error)
{
    CloseSessionConnections(session, name);
    session.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    session.db = OpenConnection(path, name, LogFrames::ReadingOption(), error);
    if (!session.db.isOpen())
        return false;
    session.SetFile = path;
    // The writing connection joins the shared cache while no other session
    // writes through it.
    WriteGate::Pass turn(GateKeyOf(session.db));
    session.writer = OpenConnection(path, WriterName(name), WriterUriOptions(path), nullptr);
    return true;
}

void ReleaseHeld(QSqlDatabase& db)
{
    sqlite3* connection = SqliteHandle(db);
    if (!connection)
        return;
    for (sqlite3_stmt* s = sqlite3_next_stmt(connection, nullptr); s; s = sqlite3_next_stmt(connection, s))
        if (sqlite3_stmt_busy(s))
            sqlite3_reset(s);
    if (!sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

void CloseSessionConnections(Session& session, const QString& name)
{
    for (QSqlDatabase* conn : { &session.db, &session.writer, &session.statements })
        ReleaseHeld(*conn);
    // Closing is when the planner's statistics catch up with what the
    // session's statements used, within a small limit of work; when others
    // write, another session's closing does it.
    for (QSqlDatabase* conn : { &session.db, &session.writer, &session.statements }) {
        if (!conn->isOpen())
            continue;
        if (const auto turn = WriteGate::Pass::IfFree(GateKeyOf(*conn)))
            RefreshPlannerStatistics(*conn);
    }
    if (session.writer.isValid()) {
        session.writer.close();
        session.writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(WriterName(name));
    }
    if (session.statements.isValid()) {
        session.statements.close();
        session.statements = QSqlDatabase();
        QSqlDatabase::removeDatabase(StatementsName(name));
    }
    session.db.close();
}

WriterScope::WriterScope(Session& session, WriteGate::Turn turn) : m_session(session), m_turn(turn)
{
    if (m_turn == WriteGate::Turn::Client) {
        // A client's statement writes on the connection of clients'
        // statements, and nowhere else.
        if (!m_session.db.isOpen())
            return;
        m_pass = std::make_unique<WriteGate::Pass>(GateKeyOf(m_session.db), turn);
        if (!m_session.statements.isOpen() && !m_session.SetFile.isEmpty()) {
            const QString name = StatementsName(m_session.db.connectionName());
            m_session.statements = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QString why;
            m_session.statements = OpenConnection(m_session.SetFile, name, WriterUriOptions(m_session.SetFile), &why, true);
            if (!m_session.statements.isOpen())
                ServerLog::Write(QStringLiteral("未能打开执行客户端语句的连接：") + why);
        }
        if (!m_session.statements.isOpen())
            return;
        std::swap(m_session.db, m_session.statements);
        m_swapped = true;
        return;
    }
    if (!m_session.writer.isOpen() || !m_session.db.isOpen())
        return;
    m_pass = std::make_unique<WriteGate::Pass>(GateKeyOf(m_session.db), turn);
    std::swap(m_session.db, m_session.writer);
    m_swapped = true;
}

bool WriterScope::ready() const { return m_turn != WriteGate::Turn::Client || m_swapped; }

WriterScope::~WriterScope()
{
    // A change a client sent may have touched any setting.
    if (m_turn == WriteGate::Turn::Client)
        SettingsCache::Drop(m_session.db);
    if (!m_swapped)
        return;
    // A method ends its transactions itself; what it left running would hold
    // the shared cache's locks against the next session's writer.
    ReleaseHeld(m_session.db);
    std::swap(m_session.db, m_turn == WriteGate::Turn::Client ? m_session.statements : m_session.writer);
}
