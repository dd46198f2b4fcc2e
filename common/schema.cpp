/*
 * Builds, seeds and opens the programs' SQLite files. BuildDatabaseFile makes a temporary file,
 * runs the kind's schema scripts, loads its tab-separated seed files in one transaction through
 * FillDatabase, puts the file on disk and renames it into place; the Ensure functions build only a
 * missing file. OpenDatabaseFile opens an existing file read-write, switches it to WAL with full
 * sync, maps it for reading and hands it to the watch set by SetOpenedConnectionWatch. The script
 * folder is shared behind a mutex, and one counter keeps connection and temp names distinct.
 */
#include "schema.h"
#include "openedwatch.h"
#include "reportindexes.h"

#include "datadir.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QDeadlineTimer>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Guards g_scriptDir, which SetScriptDir writes and ScriptDir reads from any thread.
QMutex g_scriptLock;
QString g_scriptDir;
// Serial shared by connection names and temporary build files; together with the process id it
// keeps names apart across threads and between processes.
QAtomicInteger<int> g_connectionSerial;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString UniqueConnectionName(const QString& what)
{
    // For example "pq-build-4321-7": the what, the process id, then the next serial.
    return QStringLiteral("pq-%1-%2-%3")
        .arg(what)
        .arg(QCoreApplication::applicationPid())
        .arg(g_connectionSerial.fetchAndAddRelaxed(1));
}

// Closes and forgets a connection once every handle to it is gone.
void DropConnection(const QString& name)
{
    {
        // The handle lives in its own block so it is destroyed before removeDatabase, which Qt
        // expects to run only once no QSqlDatabase for the name is left.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString SqliteUri(const QString& path, const char* mode)
{
    // An absolute file URL, fully encoded so spaces and non-ASCII names survive, followed by the
    // SQLite mode, such as rw or rwc.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
        + QStringLiteral("?mode=") + QLatin1String(mode);
}

bool Exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        SetError(error, sql + QStringLiteral(": ") + q.lastError().text());
        return false;
    }
    return true;
}

enum class ColumnKind { Integer, Real, Text };

ColumnKind KindOfDeclaredType(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return ColumnKind::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return ColumnKind::Real;
    return ColumnKind::Text;
}

// Lower-case column name -> (declared name, kind), in table order.
struct TableColumns {
    QStringList names;
    QList<ColumnKind> kinds;
    // A case-insensitive linear search; -1 when absent, which LoadSeed reports as an unknown
    // column and RaiseCounters takes as a table without id.
    int indexOf(const QString& column) const
    {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

TableColumns ReadColumns(QSqlDatabase& db, const QString& table)
{
    TableColumns cols;
    QSqlQuery q(db);
    // Double quotes in the name are doubled so it stays one quoted identifier; an unknown table
    // gives no rows, so callers check for an empty result.
    q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))));
    while (q.next()) {
        cols.names << q.value(1).toString();
        cols.kinds << KindOfDeclaredType(q.value(2).toString());
    }
    return cols;
}

// One field of a seed file: escapes resolved, "\N" = null.
bool Unescape(const QString& raw, QVariant& out, QString& why)
{
    // Only a whole field of \N is null; a backslash-N inside a longer field is an unknown escape
    // and fails.
    if (raw == QLatin1String("\\N")) {
        out = QVariant();
        return true;
    }
    QString text;
    text.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (i + 1 >= raw.size()) {
            why = QStringLiteral("a lone \"\\\" ends the field");
            return false;
        }
        const QChar n = raw[++i];
        if (n == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (n == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else if (n == QLatin1Char('\\'))
            text += QLatin1Char('\\');
        else {
            why = QStringLiteral("unknown escape \"\\%1\"").arg(n);
            return false;
        }
    }
    out = text;
    return true;
}

using RowFilter = std::function<bool(const QStringList& header, const QVariantList& values)>;

bool LoadSeed(QSqlDatabase& db, const QString& seedPath, const RowFilter& keep, QString* error)
{
    // The table comes from the file name: "010-readset.tsv" gives readset (see SeedTableName).
    const QString table = SeedTableName(QFileInfo(seedPath).fileName());
    auto fail = [&](int line, const QString& why) {
        SetError(error, QStringLiteral("%1:%2: %3").arg(seedPath).arg(line).arg(why));
        return false;
    };
    if (table.isEmpty())
        return fail(0, QStringLiteral("the file name names no table"));
    QFile file(seedPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(0, file.errorString());
    // Columns are read before any line, so each header name is matched against the live table and
    // the declared kinds drive number conversion.
    const TableColumns cols = ReadColumns(db, table);
    if (cols.names.isEmpty())
        return fail(0, QStringLiteral("no table \"%1\"").arg(table));

    // The whole file is read at once; a \r\n line ending loses its \r below.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList header;
    QList<int> columnOf;
    QSqlQuery insert(db);
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines and lines starting with # are skipped anywhere, before or after the header.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The first remaining line is the header: its names may differ in case from the table's,
        // and the insert uses the table's own spelling. One statement is prepared here and bound
        // again for every row.
        if (header.isEmpty()) {
            QStringList quoted;
            for (const QString& name : fields) {
                const int at = cols.indexOf(name.trimmed());
                if (at < 0)
                    return fail(lineNo, QStringLiteral("table \"%1\" has no column \"%2\"").arg(table, name));
                if (columnOf.contains(at))
                    return fail(lineNo, QStringLiteral("column \"%1\" given twice").arg(name));
                columnOf << at;
                header << cols.names[at];
                quoted << QLatin1Char('"') + cols.names[at] + QLatin1Char('"');
            }
            const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                    .arg(table, quoted.join(QLatin1Char(',')),
                                         QStringList(quoted.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            if (!insert.prepare(sql))
                return fail(lineNo, insert.lastError().text());
            continue;
        }
        // Every row needs exactly as many tab-separated fields as the header; a trailing tab adds
        // one empty field more and fails.
        if (fields.size() != header.size())
            return fail(lineNo, QStringLiteral("%1 fields where the header has %2").arg(fields.size()).arg(header.size()));
        QVariantList values;
        for (int f = 0; f < fields.size(); ++f) {
            QVariant v;
            QString why;
            if (!Unescape(fields[f], v, why))
                return fail(lineNo, QStringLiteral("column \"%1\": %2").arg(header[f], why));
            const ColumnKind kind = cols.kinds[columnOf[f]];
            // For integer and real columns a blank field becomes 0 and any other text must read
            // completely as a number; nulls and text columns are stored as they are. So " 12 " in
            // an integer column is stored as 12, and "12.5" there fails.
            if (!v.isNull() && kind != ColumnKind::Text) {
                const QString text = v.toString().trimmed();
                bool ok = true;
                if (text.isEmpty())
                    v = kind == ColumnKind::Integer ? QVariant(qlonglong(0)) : QVariant(0.0);
                else if (kind == ColumnKind::Integer)
                    v = text.toLongLong(&ok);
                else
                    v = text.toDouble(&ok);
                if (!ok)
                    return fail(lineNo, QStringLiteral("column \"%1\": \"%2\" is not a number").arg(header[f], text));
            }
            values << v;
        }
        // A row the filter turns away is skipped without error; the filter sees the header in the
        // table's spelling and the converted values.
        if (keep && !keep(header, values))
            continue;
        for (int f = 0; f < values.size(); ++f)
            insert.bindValue(f, values[f]);
        if (!insert.exec())
            return fail(lineNo, insert.lastError().text());
    }
    // A file without a header, an empty one included, is an error reported at its last line
    // number.
    if (header.isEmpty())
        return fail(lines.size(), QStringLiteral("no header line"));
    return true;
}

QStringList SeedFiles(const QString& folder)
{
    // Sorted case-sensitively by file name, so the files always load in the same order.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.tsv")}, QDir::Files);
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QString& n : names)
        paths << QDir(folder).absoluteFilePath(n);
    return paths;
}


bool FillDatabase(QSqlDatabase& db, const QString& kind, QString* error)
{
    const QString root = ScriptDir();
    // The entry-form table is one definition shared by the client's and the server's files.
    if (kind != QLatin1String("business")
        && !RunSqlScript(db, QDir(root).absoluteFilePath(QStringLiteral("schema/writeset.sql")), error))
        return false;
    // The scripts run outside the transaction; only the seed rows and the counter raise below are
    // committed or rolled back together.
    if (!RunSqlScript(db, QDir(root).absoluteFilePath(QStringLiteral("schema/%1.sql").arg(kind)), error))
        return false;
    // BEGIN IMMEDIATE takes the write lock at once; a failure on any seed rolls back every row
    // loaded before it.
    if (!Exec(db, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    bool ok = true;
    for (const QString& seed : SeedFiles(QDir(root).absoluteFilePath(QStringLiteral("seed/") + kind))) {
        if (!(ok = LoadSeedFile(db, seed, error)))
            break;
    }
    if (ok && kind == QLatin1String("serverset")) {
        // The record writers of the server find the tables of an entry kind
        // from the same writeset rows the client ships.
        const RowFilter tableRows = [](const QStringList& header, const QVariantList& values) {
            // A writeset row is copied into the server's file only when its setname is 主表名 or 细表名;
            // a header without setname keeps no row at all.
            const int at = header.indexOf(QStringLiteral("setname"));
            if (at < 0)
                return false;
            const QString setname = values[at].toString();
            return setname == QStringLiteral("主表名") || setname == QStringLiteral("细表名");
        };
        for (const QString& seed : SeedFiles(QDir(root).absoluteFilePath(QStringLiteral("seed/local")))) {
            if (SeedTableName(QFileInfo(seed).fileName()) != QLatin1String("writeset"))
                continue;
            if (!(ok = LoadSeed(db, seed, tableRows, error)))
                break;
        }
    }
    // The counters are raised after the seeds, so each 标识 row is at least the highest id the seeds
    // inserted.
    if (ok && kind == QLatin1String("business"))
        ok = RaiseCounters(db, error);
    if (!ok) {
        // The rollback's own result is ignored; error already holds the first failure.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return Exec(db, QStringLiteral("COMMIT"), error);
}

bool EnsureFile(const QString& kind, const QString& path, QString* error)
{
    // Any file at the path, whatever it holds, is taken as built; only a missing one is built.
    if (QFileInfo::exists(path))
        return true;
    return BuildDatabaseFile(kind, path, error);
}

} // namespace

// Every "标识" counter row becomes at least the highest id of its table.
bool RaiseCounters(QSqlDatabase& db, QString* error)
{
    QSqlQuery tables(db);
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    // For each table with an id column, every systemset row with mkey 标识 and that table's name is
    // raised to max(id): with max(id) 120, a counter of "95" becomes "120" and one of "200" stays.
    for (const QString& table : names) {
        if (ReadColumns(db, table).indexOf(QStringLiteral("id")) < 0)
            continue;
        QSqlQuery max(db);
        if (!max.exec(QStringLiteral("SELECT max(id) FROM \"%1\"").arg(table)) || !max.next()) {
            SetError(error, max.lastError().text());
            return false;
        }
        // An empty table has a null max(id) and leaves its counters alone.
        if (max.value(0).isNull())
            continue;
        const qlonglong highest = max.value(0).toLongLong();
        QSqlQuery rows(db);
        rows.prepare(QStringLiteral("SELECT id, f_value FROM systemset WHERE mkey='标识' AND name=?"));
        rows.addBindValue(table);
        rows.exec();
        while (rows.next()) {
            bool ok = false;
            // The counter is kept as text; it is trimmed and parsed, and one that does not parse
            // counts as too low and is overwritten.
            const qlonglong value = rows.value(1).toString().trimmed().toLongLong(&ok);
            if (ok && value >= highest)
                continue;
            QSqlQuery up(db);
            up.prepare(QStringLiteral("UPDATE systemset SET f_value=? WHERE id=?"));
            up.addBindValue(QString::number(highest));
            up.addBindValue(rows.value(0));
            if (!up.exec()) {
                SetError(error, up.lastError().text());
                return false;
            }
        }
    }
    return true;
}

void SetScriptDir(const QString& path)
{
    QMutexLocker hold(&g_scriptLock);
    // Stored as an absolute path; an empty path clears it, so ScriptDir falls back to DataDir.
    g_scriptDir = path.isEmpty() ? QString() : QDir(path).absolutePath();
}

QString ScriptDir()
{
    {
        // The lock is held only in this block and is released before DataDir is called.
        QMutexLocker hold(&g_scriptLock);
        if (!g_scriptDir.isEmpty())
            return g_scriptDir;
    }
    return DataDir();
}

QString SeedTableName(const QString& fileName)
{
    // Drops everything up to the first dash, then cuts at the next dash or dot and lower-cases:
    // "readset.tsv" gives readset, and "03-WriteSet-extra.tsv" gives writeset.
    QString name = fileName;
    const int dash = name.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        name = name.mid(dash + 1);
    int end = name.size();
    for (QChar stop : {QLatin1Char('-'), QLatin1Char('.')}) {
        const int at = name.indexOf(stop);
        if (at >= 0)
            end = std::min(end, int(at));
    }
    return name.left(end).toLower();
}

bool RunSqlScript(QSqlDatabase db, const QString& scriptPath, QString* error)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, scriptPath + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // Statements are gathered line by line until a line whose trimmed text ends with ";", so a
    // statement may span lines and must end a line with its semicolon.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString statement;
    int firstLine = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // A -- comment is dropped only when it starts the line; one after code stays in the
        // statement for SQLite to skip.
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (statement.isEmpty())
            firstLine = i + 1;
        statement += lines[i] + QLatin1Char('\n');
        if (!line.endsWith(QLatin1Char(';')))
            continue;
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            SetError(error, QStringLiteral("%1:%2: %3").arg(scriptPath).arg(firstLine).arg(q.lastError().text()));
            return false;
        }
        statement.clear();
    }
    // Text left after the last semicolon is an unfinished statement and fails the script, though
    // the statements before it have already run.
    if (!statement.trimmed().isEmpty()) {
        SetError(error, QStringLiteral("%1:%2: statement without its closing \";\"").arg(scriptPath).arg(firstLine));
        return false;
    }
    return true;
}

bool AddMissingReadsetRows(QSqlDatabase db, int* added, QString* error)
{
    if (added)
        *added = 0;
    QSet<QString> present;
    {
        QSqlQuery q(db);
        // An rname that already has even one row keeps every seed row of that rname out, so a set
        // gains only rname groups it lacks entirely.
        if (!q.exec(QStringLiteral("select distinct rname from readset"))) {
            SetError(error, q.lastError().text());
            return false;
        }
        while (q.next())
            present.insert(q.value(0).toString());
    }
    // Counted before and after to report the rows added; when a count fails, before stays 0 and
    // added then counts every row.
    qint64 before = 0;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select count(*) from readset")) && q.next())
            before = q.value(0).toLongLong();
    }
    const RowFilter missing = [&present](const QStringList& header, const QVariantList& values) {
        const int at = header.indexOf(QStringLiteral("rname"));
        return at >= 0 && !present.contains(values[at].toString());
    };
    if (!Exec(db, QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    bool ok = true;
    // Only seed files under seed/local whose name gives readset are loaded, all inside the one
    // transaction.
    for (const QString& seed : SeedFiles(QDir(ScriptDir()).absoluteFilePath(QStringLiteral("seed/local")))) {
        if (SeedTableName(QFileInfo(seed).fileName()) != QLatin1String("readset"))
            continue;
        if (!(ok = LoadSeed(db, seed, missing, error)))
            break;
    }
    if (!ok) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!Exec(db, QStringLiteral("COMMIT"), error))
        return false;
    QSqlQuery q(db);
    if (added && q.exec(QStringLiteral("select count(*) from readset")) && q.next())
        *added = int(q.value(0).toLongLong() - before);
    return true;
}

bool LoadSeedFile(QSqlDatabase db, const QString& seedPath, QString* error)
{
    return LoadSeed(db, seedPath, RowFilter(), error);
}

// Atomic, so a watch set on one thread is seen by OpenDatabaseFile on another; null means no
// watch.
static std::atomic<OpenedConnectionWatch> g_openedWatch { nullptr };

void SetOpenedConnectionWatch(OpenedConnectionWatch watch) { g_openedWatch = watch; }

QSqlDatabase OpenDatabaseFile(const QString& path, const QString& connectionName, QString* error, const QString& uriOptions)
{
    // Opening never creates: a missing path fails here, and mode=rw below does not create a file
    // either.
    if (!QFileInfo(path).isFile()) {
        SetError(error, QStringLiteral("database file %1 does not exist").arg(path));
        return QSqlDatabase();
    }
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // QSQLITE_OPEN_URI lets the name carry the mode and any extra options; the 10 s busy
        // timeout lets statements wait for another writer's lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        // uriOptions, when given, join after the mode with &, so they must already be URI query
        // text.
        db.setDatabaseName(SqliteUri(path, "rw") + (uriOptions.isEmpty() ? QString() : QLatin1Char('&') + uriOptions));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The first switch of a fresh copy to WAL needs the file to itself;
            // when another session opens it at the same moment the switch is
            // refused as busy at once (the busy timeout does not cover it), so
            // it is tried again for as long as that timeout.
            bool wal = false;
            QDeadlineTimer deadline(10000);
            for (;;) {
                wal = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next()
                    && q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
                q.finish();
                if (wal || deadline.hasExpired())
                    break;
                QThread::msleep(20);
            }
            if (!wal)
                why = QStringLiteral("cannot switch %1 to WAL: %2").arg(path, q.lastError().text());
            else if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")) || !q.exec(QStringLiteral("PRAGMA busy_timeout=10000")))
                why = q.lastError().text();
            // Reads map the file instead of copying each page through read().
            else
                MapForReading(db);
        }
        if (why.isEmpty()) {
            // The watch sees the connection before it is returned, with WAL and sync already set.
            if (const OpenedConnectionWatch watch = g_openedWatch.load())
                watch(db);
            return db;
        }
    }
    // By now the handle above is destroyed, so the connection can be closed and removed and its
    // name used again.
    DropConnection(connectionName);
    SetError(error, QStringLiteral("cannot open %1: %2").arg(path, why));
    return QSqlDatabase();
}

bool BuildDatabaseFile(const QString& kind, const QString& path, QString* error)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        SetError(error, QStringLiteral("cannot make folder %1").arg(target.absolutePath()));
        return false;
    }
    // Beside the target so the rename stays within one folder; pid and serial keep concurrent
    // builds apart, as in local.db.4321-3.building.
    const QString temp = target.absoluteFilePath() + QStringLiteral(".%1-%2.building")
                                                          .arg(QCoreApplication::applicationPid())
                                                          .arg(g_connectionSerial.fetchAndAddRelaxed(1));
    auto removeTemp = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(temp + QLatin1String(suffix));
    };
    // Leftovers of a temp with this exact name, with its journal, WAL and shared-memory files, are
    // removed before the build.
    removeTemp();
    const QString name = UniqueConnectionName(QStringLiteral("build"));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        // rwc lets SQLite create the temp file.
        db.setDatabaseName(SqliteUri(temp, "rwc"));
        if (!db.open()) {
            SetError(error, QStringLiteral("cannot create %1: %2").arg(temp, db.lastError().text()));
        } else {
            // The file under construction has no reader and is thrown away
            // when the build does not finish, so its many small statements
            // need not each wait for the disk: it goes to the disk once, whole,
            // before it takes its place.
            ok = Exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"), error)
                && Exec(db, QStringLiteral("PRAGMA synchronous=OFF"), error)
                && FillDatabase(db, kind, error);
            // Closed before the sync and the rename, so SQLite no longer holds the file.
            db.close();
        }
    }
    // Removed once the block's handle is destroyed, whether or not the build worked.
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        removeTemp();
        return false;
    }
    // synchronous was off during the build, so the whole file goes to SyncToDisk here, once,
    // before it can take its place.
    if (!SyncToDisk(temp)) {
        SetError(error, QStringLiteral("cannot write %1 to the disk").arg(temp));
        removeTemp();
        return false;
    }
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        SetError(error, QStringLiteral("cannot move %1 into place as %2").arg(temp, path));
        removeTemp();
        return false;
    }
    // The folder is passed to SyncToDisk after the rename so the new entry is written too; its
    // result is not checked, since the file is already in place.
    SyncToDisk(target.absolutePath());
    return true;
}

bool MakeTemplate(const QString& path, QString* error)
{
    return BuildDatabaseFile(QStringLiteral("business"), path, error);
}

QString TemplatePath()
{
    return QDir(DataDir()).absoluteFilePath(QStringLiteral("deroziv_backup.db"));
}

bool EnsureTemplate(QString* error)
{
    return EnsureFile(QStringLiteral("business"), TemplatePath(), error);
}

QString BusinessDbPath(const QString& db)
{
    return QDir(DataDir()).absoluteFilePath(db + QStringLiteral(".db"));
}

QString HeldDocumentsFolder(const QString& setFile)
{
    // A connection names its file as an SQLite URI.
    QUrl uri(setFile);
    uri.setQuery(QString());
    const QFileInfo set(uri.isLocalFile() ? uri.toLocalFile() : setFile);
    return set.absolutePath() + QStringLiteral("/") + set.completeBaseName() + QStringLiteral(".held");
}

QString LocalDbPath()
{
    return QDir(DataDir()).absoluteFilePath(QStringLiteral("local.db"));
}

QString ServerSetDbPath()
{
    return QDir(DataDir()).absoluteFilePath(QStringLiteral("serverset.db"));
}

bool EnsureLocalDb(QString* error)
{
    // Built from the local scripts and seeds only when the file is missing.
    return EnsureFile(QStringLiteral("local"), LocalDbPath(), error);
}

bool EnsureServerSetDb(QString* error)
{
    return EnsureFile(QStringLiteral("serverset"), ServerSetDbPath(), error);
}
