/*
 * Tdata manages the "health" connection to the server-settings database. Open tries OpenOnce,
 * which checks that the file opens and its systemset table reads. If that fails, Open restores the
 * file from its safety copy and tries once more. The connection settings are read as the first row
 * of each name, found without case, under kConnectionGroup. They are saved in one immediate
 * transaction, and a new row takes its id from a counter row. RefreshSafetyCopy replaces the copy
 * only once a complete new one exists.
 */
#include "startup/Udata.h"

#include "datadir.h"
#include "schema.h"
#include "sqltext.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The names are matched against systemset.name without regard to case.
const QString kConnectionGroup = QStringLiteral("数据库连接设置");
const QString kAddressName = QStringLiteral("数据库服务器的IP地址");
const QString kAdminNameName = QStringLiteral("系统管理员名称");
const QString kAdminPasswordName = QStringLiteral("系统管理员密码");
const QString kPortName = QStringLiteral("端口");
const QString kListenName = QStringLiteral("监听地址");

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Removes a database file together with its journal files, so that a stale
// write-ahead log is never replayed onto another file of the same name.
void RemoveDbFiles(const QString& path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path);
}

} // namespace

Tdata::Tdata() = default;

Tdata::~Tdata()
{
    // Closing here also removes the named connection, so a later Tdata can register it again.
    Close();
}

QString Tdata::ConnectionName()
{
    return QStringLiteral("health");
}

QString Tdata::SafetyCopyPath()
{
    return QDir(DataDir()).absoluteFilePath(QStringLiteral("serverset_temp.db"));
}

bool Tdata::IsOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

QSqlDatabase Tdata::Db() const
{
    return m_db;
}

void Tdata::Close()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        // m_db is emptied first: removeDatabase expects that no handle of this object still uses
        // the connection.
        QSqlDatabase::removeDatabase(ConnectionName());
    }
}

bool Tdata::OpenOnce(QString* error)
{
    // A reopen first drops the connection registered under the same name.
    Close();
    QString why;
    if (!EnsureServerSetDb(&why)) {
        SetError(error, why);
        return false;
    }
    m_db = OpenDatabaseFile(ServerSetDbPath(), ConnectionName(), &why);
    if (!m_db.isOpen()) {
        SetError(error, why);
        Close();
        return false;
    }
    // The table must be readable, not only the file openable.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select id, mkey, name, f_value, f_param from systemset where mkey = %1")
                    .arg(SqlQuote(kConnectionGroup)))) {
        SetError(error, q.lastError().text());
        // The query is released before Close, so the connection is no longer in use when it is
        // removed.
        q = QSqlQuery();
        Close();
        return false;
    }
    return true;
}

bool Tdata::RestoreSafetyCopy(QString* error)
{
    const QString copy = SafetyCopyPath();
    if (!QFile::exists(copy)) {
        SetError(error, QStringLiteral("no safety copy %1").arg(copy));
        return false;
    }
    const QString path = ServerSetDbPath();
    // QFile::copy does not overwrite an existing file. The old journal files must also not be
    // applied to the copy.
    RemoveDbFiles(path);
    if (!QFile::copy(copy, path)) {
        SetError(error, QStringLiteral("cannot copy %1 to %2").arg(copy, path));
        return false;
    }
    // Read and write for the owner, read for group and others (0644).
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

bool Tdata::Open(QString* error)
{
    // A lost table comes back from its safety copy rather than as a new
    // one, which would forget the registered account sets.
    if (!QFile::exists(ServerSetDbPath()) && QFile::exists(SafetyCopyPath()))
        RestoreSafetyCopy(nullptr);
    // A failed restore above is ignored here: OpenOnce reports whatever state the file is in.
    QString first;
    if (OpenOnce(&first))
        return true;
    QString why;
    if (!RestoreSafetyCopy(&why)) {
        // Both causes are reported, joined as "first; why".
        SetError(error, first + QStringLiteral("; ") + why);
        return false;
    }
    return OpenOnce(error);
}

ConnectionSettings Tdata::ReadConnectionSettings(QString* error)
{
    ConnectionSettings s;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select name, f_value from systemset where mkey = ? order by id"));
    q.addBindValue(kConnectionGroup);
    if (!q.exec()) {
        SetError(error, q.lastError().text());
        return s;
    }
    // The first row of each name counts, found without regard to case.
    bool seenAddress = false, seenName = false, seenPassword = false, seenPort = false;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString value = q.value(1).toString();
        auto is = [&](const QString& wanted) { return name.compare(wanted, Qt::CaseInsensitive) == 0; };
        if (is(kAddressName) && !seenAddress) {
            s.serverAddress = value;
            seenAddress = true;
        } else if (is(kAdminNameName) && !seenName) {
            s.adminName = value;
            seenName = true;
        } else if (is(kAdminPasswordName) && !seenPassword) {
            s.adminPassword = value;
            seenPassword = true;
        } else if (is(kPortName) && !seenPort) {
            bool ok = false;
            // E.g. "8080 " gives 8080. "0", "70000" or "abc" leaves the default port and keeps the
            // raw text in badPort. An empty value changes neither. A bad first row still counts as
            // seen, so a later row of the same name cannot replace it.
            const int port = value.trimmed().toInt(&ok);
            if (ok && port > 0 && port <= 65535)
                s.port = port;
            else if (!value.trimmed().isEmpty())
                s.badPort = value;
            seenPort = true;
        }
    }
    return s;
}

QString Tdata::ReadListenAddress()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select name, f_value from systemset where mkey = ? order by id"));
    q.addBindValue(kConnectionGroup);
    // The first matching row by id is used, trimmed. A failed query or no such row gives an empty
    // string.
    if (q.exec())
        while (q.next())
            if (q.value(0).toString().compare(kListenName, Qt::CaseInsensitive) == 0)
                return q.value(1).toString().trimmed();
    return QString();
}

bool Tdata::Begin(QString* error)
{
    QSqlQuery q(m_db);
    // IMMEDIATE takes the write lock at once, so a busy file fails here rather than halfway
    // through the writes.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        SetError(error, q.lastError().text());
        return false;
    }
    return true;
}

bool Tdata::Commit(QString* error)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        SetError(error, q.lastError().text());
        // A failed COMMIT is rolled back so the connection does not stay inside the transaction.
        Rollback();
        return false;
    }
    return true;
}

void Tdata::Rollback()
{
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

qint64 Tdata::NextLocalId(QString* error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select rowid, f_value from systemset where mkey = ? and lower(name) = 'systemset' order by id limit 1"));
    q.addBindValue(QStringLiteral("标识"));
    if (!q.exec()) {
        SetError(error, q.lastError().text());
        return -1;
    }
    if (q.next()) {
        const qint64 rowid = q.value(0).toLongLong();
        // E.g. f_value "41" is written back as "42" and 42 is returned. A non-numeric value counts
        // as 0, giving 1.
        const qint64 next = q.value(1).toString().trimmed().toLongLong() + 1;
        QSqlQuery u(m_db);
        u.prepare(QStringLiteral("update systemset set f_value = ? where rowid = ?"));
        u.addBindValue(QString::number(next));
        u.addBindValue(rowid);
        if (!u.exec()) {
            SetError(error, u.lastError().text());
            return -1;
        }
        return next;
    }
    // No counter row: it takes the id above the highest one, the new row the next.
    QSqlQuery m(m_db);
    if (!m.exec(QStringLiteral("select coalesce(max(id), 0) from systemset")) || !m.next()) {
        SetError(error, m.lastError().text());
        return -1;
    }
    // E.g. a highest id of 10: the counter row takes id 11 and stores "12", and 12 is returned for
    // the new row.
    const qint64 counterId = m.value(0).toLongLong() + 1;
    const qint64 next = counterId + 1;
    QSqlQuery i(m_db);
    i.prepare(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (?, ?, ?, ?, '')"));
    i.addBindValue(counterId);
    i.addBindValue(QStringLiteral("标识"));
    i.addBindValue(QStringLiteral("systemset"));
    i.addBindValue(QString::number(next));
    if (!i.exec()) {
        SetError(error, i.lastError().text());
        return -1;
    }
    return next;
}

bool Tdata::SaveConnectionSettings(const ConnectionSettings& settings, QString* error)
{
    // The port is written when it is another than the one in force (a table
    // without a port row listens on the default) or the stored one is no port.
    const ConnectionSettings now = ReadConnectionSettings();
    const bool newPort = settings.port != now.port || !now.badPort.isEmpty();
    if (!Begin(error))
        return false;
    QList<QPair<QString, QString>> rows = {
        { kAddressName, settings.serverAddress },
        { kAdminNameName, settings.adminName },
        { kAdminPasswordName, settings.adminPassword },
    };
    if (newPort)
        rows.append({ kPortName, QString::number(settings.port) });
    for (const auto& [name, typed] : rows) {
        const QString value = typed.isNull() ? QStringLiteral("") : typed; // empty, never NULL
        QSqlQuery find(m_db);
        // The group is searched again for each name, because an earlier pass may have inserted a
        // row. The first row by id that matches without case is updated.
        find.prepare(QStringLiteral("select rowid, name from systemset where mkey = ? order by id"));
        find.addBindValue(kConnectionGroup);
        if (!find.exec()) {
            SetError(error, find.lastError().text());
            Rollback();
            return false;
        }
        qint64 rowid = -1;
        while (find.next()) {
            if (find.value(1).toString().compare(name, Qt::CaseInsensitive) == 0) {
                rowid = find.value(0).toLongLong();
                break;
            }
        }
        // The read statement is released before the same connection writes.
        find.finish();
        QSqlQuery w(m_db);
        if (rowid >= 0) {
            w.prepare(QStringLiteral("update systemset set f_value = ? where rowid = ?"));
            w.addBindValue(value);
            w.addBindValue(rowid);
        } else {
            // Any counter row inserted here belongs to the open transaction, so the Rollback below
            // undoes it together with the earlier rows.
            const qint64 id = NextLocalId(error);
            if (id < 0) {
                Rollback();
                return false;
            }
            w.prepare(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (?, ?, ?, ?, '')"));
            w.addBindValue(id);
            w.addBindValue(kConnectionGroup);
            w.addBindValue(name);
            w.addBindValue(value);
        }
        if (!w.exec()) {
            SetError(error, w.lastError().text());
            Rollback();
            return false;
        }
    }
    return Commit(error);
}

bool Tdata::RefreshSafetyCopy(QString* error)
{
    // VACUUM INTO writes a consistent copy even while the log holds pages
    // that are not yet in the main file.
    const QString target = SafetyCopyPath();
    const QString fresh = target + QStringLiteral(".new");
    // VACUUM INTO needs a target that does not exist yet, so a leftover .new goes first.
    RemoveDbFiles(fresh);
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("VACUUM INTO %1").arg(SqlQuote(fresh)))) {
        SetError(error, q.lastError().text());
        QFile::remove(fresh);
        return false;
    }
    // QFile::rename does not overwrite, so the old copy is removed only now that a complete new
    // one exists.
    QFile::remove(target);
    if (!QFile::rename(fresh, target)) {
        SetError(error, QStringLiteral("cannot rename %1 to %2").arg(fresh, target));
        QFile::remove(fresh);
        return false;
    }
    return true;
}
