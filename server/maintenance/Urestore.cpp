// restore: an account set replaced from a backup in the server's folders: an
// account-set file, a ".bck" archive holding one, or the table files that
// backup writes (a folder or a ".bck" of them). Every source is checked
// before anything is written; the tables are replaced in one transaction.
// Table files replace the tables they hold; the reply names the tables of
// a backup that the source lacked (a backup made before covered fewer).
#include "chainidentity.h"
#include "exchange.h"
#include "exchangecustomers.h"
#include "exchangeimport.h"
#include "exchangememory.h"
#include "exchangedropped.h"
#include "maintenance.h"
#include "core/redcopies.h"
#include "serverfolders.h"
#include "tablefiles.h"

#include "backupfile.h"
#include "core/Urecord.h"
#include "core/passwords.h"
#include "core/setusers.h"
#include "sqltext.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {


// Column names of schema.table in order, lower case; the key columns apart.
struct TableShape {
    QStringList columns;
    QStringList keys;
};

TableShape ShapeOf(QSqlDatabase& db, const QString& schema, const QString& table)
{
    TableShape shape;
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(SqlIdent(schema), SqlIdent(table)));
    while (q.next()) {
        shape.columns << q.value(1).toString().toLower();
        if (q.value(5).toInt() > 0)
            shape.keys << q.value(1).toString().toLower();
    }
    return shape;
}

// Table names of a schema (lower case -> as spelled).
QHash<QString, QString> TablesOf(QSqlDatabase& db, const QString& schema)
{
    QHash<QString, QString> tables;
    QSqlQuery q = RunSql(db, QStringLiteral("select name from %1.sqlite_master where type='table' and name not like 'sqlite%'").arg(SqlIdent(schema)));
    while (q.next())
        tables.insert(q.value(0).toString().toLower(), q.value(0).toString());
    return tables;
}

// A source file attached read only for the time of a check or a copy.
class Attached {
public:
    Attached(QSqlDatabase& db, const QString& path) : m_db(db)
    {
        m_alias = QStringLiteral("src_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        RunSql(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(m_alias), { SqliteFileUri(path, true) });
    }
    ~Attached()
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DETACH DATABASE %1").arg(m_alias));
    }
    const QString& Alias() const { return m_alias; }

private:
    QSqlDatabase& m_db;
    QString m_alias;
};

// True when the attached file is sound and holds, for every wanted table,
// that table with the current table's key columns.
bool SoundSource(QSqlDatabase& db, const Attached& src, const QStringList& wanted)
{
    const QHash<QString, QString> tables = TablesOf(db, src.Alias());
    for (const QString& table : wanted) {
        if (!tables.contains(table.toLower()))
            return false;
        const TableShape current = ShapeOf(db, QStringLiteral("main"), table);
        const TableShape source = ShapeOf(db, src.Alias(), tables.value(table.toLower()));
        for (const QString& key : current.keys)
            if (!source.columns.contains(key))
                return false;
    }
    // The whole file is checked last: it reads every page.
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA %1.integrity_check").arg(src.Alias()));
    return q.next() && q.value(0).toString() == QLatin1String("ok");
}

void CopyTable(QSqlDatabase& db, const QString& schema, const QString& table)
{
    const TableShape current = ShapeOf(db, QStringLiteral("main"), table);
    const TableShape source = ShapeOf(db, schema, table);
    QStringList common;
    for (const QString& column : current.columns)
        if (source.columns.contains(column))
            common << SqlIdent(column);
    IndexesSetAside indexes(db, table);
    RunSql(db, QStringLiteral("DELETE FROM main.%1").arg(SqlIdent(table)));
    RunSql(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1").arg(SqlIdent(table), common.join(QLatin1Char(',')), schema));
    indexes.Restore();
}

// The .db files of a folder.
QStringList DbFiles(const QString& folder)
{
    QStringList files;
    const QFileInfoList list = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& info : list)
        if (info.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
            files << info.absoluteFilePath();
    return files;
}

bool IsArchive(const QString& path)
{
    return QFileInfo(path).isFile() && !TBackupFile::ArchiveEntries(path).isEmpty();
}

// The mark a backup wrote into a table file; empty for a file without one
// (an exchange package, a backup made before files were marked).
QString MarkOf(QSqlDatabase& db, const Attached& src)
{
    if (!TablesOf(db, src.Alias()).contains(kBackupMarkTable))
        return QString();
    QSqlQuery q = RunSql(db, QStringLiteral("select mark from %1.%2").arg(src.Alias(), kBackupMarkTable));
    return q.next() ? q.value(0).toString() : QString();
}

const QString kMixedFiles = QStringLiteral("这些数据文件不是同一次备份写出的（其中有别的备份或数据交换包的文件），不能用来恢复。帐套中的数据没有任何改变。");

// A table as a clerk knows it: what it holds, and its name.
QString TableCalled(const QString& table)
{
    static const QHash<QString, QString> called {
        { QStringLiteral("card"), QStringLiteral("储值卡") },
        { QStringLiteral("cardinout"), QStringLiteral("储值卡充值消费记录") },
        { QStringLiteral("customergoods"), QStringLiteral("客户商品价格记录") },
        { QStringLiteral("noteinout"), QStringLiteral("短信收发记录") },
        { QStringLiteral("news"), QStringLiteral("消息记录") },
        { QStringLiteral("note"), QStringLiteral("短信") },
        { QStringLiteral("customerbz"), QStringLiteral("客户备注") },
        { QStringLiteral("customersw"), QStringLiteral("事务") },
        { QStringLiteral("workmb"), QStringLiteral("事务模板") },
    };
    const QString what = called.value(table);
    return what.isEmpty() ? table : what + QStringLiteral("（") + table + QStringLiteral("）");
}

// "true" when every table a backup writes came back; otherwise the tables
// the source did not hold, which keep what they held before.
QString RestoredReply(const QStringList& restored)
{
    QStringList kept;
    for (const QString& table : BackupTables())
        // (A backup made before customers kept their identities is whole:
        // the restore keeps those of the customers it brings back.)
        if (!restored.contains(table, Qt::CaseInsensitive) && table.compare(kCustomerOrigins, Qt::CaseInsensitive) != 0
            && table.compare(kClosedDocuments, Qt::CaseInsensitive) != 0 && table.compare(kCheckOrigins, Qt::CaseInsensitive) != 0
            && table.compare(kDroppedDocuments, Qt::CaseInsensitive) != 0)
            kept << TableCalled(table);
    if (kept.isEmpty())
        return QStringLiteral("true");
    return QStringLiteral("数据已恢复。此备份中没有以下数据表，这些表未恢复，仍是恢复前的数据：") + kept.join(QStringLiteral("、"))
        + QStringLiteral("。");
}

} // namespace

QString restore(Session& s, const QStringList& args)
{
    const QString path = ServerFolderPath(Arg(args, 0));
    QSqlDatabase& db = s.db;
    ExchangeFolderLock hold;
    // The set is replaced under the others' windows: the ids they hold would
    // name other records after it. Only the restoring session may be on it,
    // and no session opens it until the restore is over.
    SetUsers::Hold alone(s.SessionDb, 1);
    if (!s.SessionDb.isEmpty() && !alone.held())
        return SetUsers::InUseText(qMax(1, alone.others()), QStringLiteral("恢复数据"));
    QTemporaryDir staging(QDir(ExchangeFolder(QStringLiteral("intemp"))).exists()
                              ? QDir(ExchangeFolder(QStringLiteral("intemp"))).filePath(QStringLiteral(".restore-XXXXXX"))
                              : QDir::temp().filePath(QStringLiteral("restore-XXXXXX")));
    try {
        if (path.isEmpty() || !QFileInfo::exists(path) || !staging.isValid())
            return QStringLiteral("false");
        QStringList files;
        bool fromFolder = false;
        if (QFileInfo(path).isDir()) {
            files = DbFiles(path);
            fromFolder = true;
        } else if (IsArchive(path)) {
            TBackupFile archive;
            if (!archive.UnpackArchive(path, staging.path()))
                return QStringLiteral("false");
            files = DbFiles(staging.path());
            fromFolder = true;
        } else {
            files << path;
        }
        EnsureCustomerOrigins(db);
        EnsureClosedDocuments(db);
        EnsureCheckOrigins(db);
        EnsureDroppedDocuments(db);
        const QHash<QString, QString> business = TablesOf(db, QStringLiteral("main"));
        // An account-set file made before the exchange kept its record of
        // documents taken in is an account-set file all the same.
        QStringList allTables = business.values();
        allTables.removeIf([](const QString& t) {
            return t.compare(kCheckOrigins, Qt::CaseInsensitive) == 0 || t.compare(kRedCopies, Qt::CaseInsensitive) == 0
                || t.compare(kCustomerOrigins, Qt::CaseInsensitive) == 0 || t.compare(kClosedDocuments, Qt::CaseInsensitive) == 0
                || t.compare(kDroppedDocuments, Qt::CaseInsensitive) == 0;
        });

        // An account-set file: one that holds every business table.
        QString setFile;
        for (const QString& file : files) {
            Attached src(db, file);
            if (SoundSource(db, src, allTables)) {
                setFile = file;
                break;
            }
        }
        QString stagedSet;
        QStringList restored;
        if (!setFile.isEmpty()) {
            stagedSet = setFile;
            restored = business.values();
        } else if (fromFolder) {
            // Table files: each file named after a business table holds
            // that table; they are gathered into one file so the copy can
            // run in one transaction.
            stagedSet = QDir(staging.path()).filePath(QStringLiteral(".tables.db"));
            const QString alias = QStringLiteral("stage_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            bool mixed = false;
            RunSql(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), { SqliteFileUri(stagedSet, false) });
            bool ok = true;
            try {
                RunSql(db, QStringLiteral("PRAGMA %1.journal_mode=OFF").arg(alias));
                RunSql(db, QStringLiteral("PRAGMA %1.synchronous=OFF").arg(alias));
                // The files are one backup only when they all carry one mark
                // (or none carries any: a backup made before the marks).
                QSet<QString> marks;
                for (const QString& file : files) {
                    const QString table = business.value(QFileInfo(file).completeBaseName().toLower());
                    if (table.isEmpty())
                        continue;
                    Attached src(db, file);
                    if (!SoundSource(db, src, { table })) {
                        ok = false;
                        break;
                    }
                    marks.insert(MarkOf(db, src));
                    const QString spelled = TablesOf(db, src.Alias()).value(table.toLower());
                    RunSql(db, CopyTableSql(db, src.Alias(), spelled, alias, table));
                    RunSql(db, QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %3.%4").arg(alias, SqlIdent(table), src.Alias(), SqlIdent(spelled)));
                    restored << table;
                }
                mixed = marks.size() > 1;
            } catch (...) {
                ok = false;
            }
            QSqlQuery detach(db);
            detach.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
            if (!ok || restored.isEmpty())
                return QStringLiteral("false");
            if (mixed)
                return kMixedFiles;
        } else {
            return QStringLiteral("false");
        }

        Attached src(db, stagedSet);
        const QHash<QString, QString> sourceTables = TablesOf(db, src.Alias());
        if (sourceTables.contains(QStringLiteral("systemset")))
            if (const QString refusal = OfficeBackupOverBranchRefusal(db, src.Alias()); !refusal.isEmpty())
                return refusal;
        LargeCache cache(db);
        WriteTransaction tx(db);
        const LiveCounters live = ReadLiveCounters(db);
        for (const QString& table : restored) {
            if (!sourceTables.contains(table.toLower()))
                continue;
            CopyTable(db, src.Alias(), table);
        }
        // Where the source holds no record of the documents taken in: an
        // account-set file made before it has documents of its own history
        // only; after table files the records of documents the restore took
        // away go, and those documents come again with their package.
        if (!sourceTables.contains(kCheckOrigins)) {
            if (!setFile.isEmpty())
                ResetCheckOrigins(db);
            else if (business.contains(kCheckOrigins))
                RunSql(db, QStringLiteral("delete from checkorigin where storeid>=0 and checkid not in (select id from maincheck)"));
        }
        // A backup made before customers kept their identities: those of
        // the customers it took away go; the rest stay theirs.
        if (!sourceTables.contains(kCustomerOrigins))
            ForgetGoneCustomerOrigins(db);
        // A backup made before red-letter copies were tied: the ties of its
        // copies are learnt again, those of documents it took away go.
        if (!sourceTables.contains(kRedCopies))
            LearnRedCopies(db);
        // The restored set never gives again an id or a package number the
        // replaced one gave.
        ContinueCounters(db, live);
        // A backup made before passwords were digests keeps them as typed.
        Passwords::DigestPlainPasswords(db);
        tx.Commit();
        return RestoredReply(restored);
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
}
