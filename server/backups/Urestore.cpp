// restore: an account set replaced from a backup in the server's folders: an
// account-set file, a ".bck" archive holding one, or the table files that
// backup writes (a folder or a ".bck" of them). Every source is checked
// before anything is written; the tables are replaced in one transaction.
// Table files replace the tables they hold; the reply names the tables of
// a backup that the source lacked (a backup made before covered fewer).
// The users, their passwords and rights are the live set's (keptusers.h).
#include "exchange/chainidentity.h"
#include "exchange/exchange.h"
#include "exchange/exchangecustomers.h"
#include "exchange/exchangeimport.h"
#include "keptusers.h"
#include "exchange/exchangememory.h"
#include "exchange/exchangedropped.h"
#include "restorememory.h"
#include "maintenance/maintenance.h"
#include "documents/orderlinks.h"
#include "exchange/packagecheck.h"
#include "documents/redcopies.h"
#include "maintenance/serverfolders.h"
#include "maintenance/tablefiles.h"

#include "records/wholetransaction.h"

#include "backupfile.h"
#include "records/Urecord.h"
#include "users/setusers.h"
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

using Attached = AttachedFile;

// True when the attached file is sound and holds, for every wanted table,
// that table with the current table's key columns.
bool SoundSource(QSqlDatabase& db, const Attached& src, const QStringList& wanted)
try {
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
} catch (const RecordError&) {
    // A file that cannot be read as a database (one that is none, or damaged
    // past reading) is no source either.
    return false;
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
        { QStringLiteral("customer"), QStringLiteral("客户和供应商") },
        { QStringLiteral("customerbl"), QStringLiteral("客户病历") },
        { QStringLiteral("databaseset"), QStringLiteral("数据表设置") },
        { QStringLiteral("detailcheck"), QStringLiteral("单据明细") },
        { QStringLiteral("employee"), QStringLiteral("职员") },
        { QStringLiteral("goods"), QStringLiteral("商品") },
        { QStringLiteral("goodsinout"), QStringLiteral("借入借出商品") },
        { QStringLiteral("maincheck"), QStringLiteral("单据") },
        { QStringLiteral("monthtable"), QStringLiteral("会计月份") },
        { QStringLiteral("pay"), QStringLiteral("工资") },
        { QStringLiteral("rightinfo"), QStringLiteral("权限目录") },
        { QStringLiteral("store"), QStringLiteral("分店仓库") },
        { QStringLiteral("storegoods"), QStringLiteral("库存") },
        { QStringLiteral("subchange"), QStringLiteral("科目明细帐") },
        { QStringLiteral("subject"), QStringLiteral("会计科目") },
        { QStringLiteral("submonth"), QStringLiteral("科目月结存") },
        { QStringLiteral("systemparam"), QStringLiteral("数据字典") },
        { QStringLiteral("systemset"), QStringLiteral("系统设置") },
        { QStringLiteral("t_blob"), QStringLiteral("类别") },
        { QStringLiteral("timebook"), QStringLiteral("考勤记录") },
        { QStringLiteral("userinfo"), QStringLiteral("用户") },
        { QStringLiteral("userright"), QStringLiteral("用户权限") },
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
    return called.value(table.toLower(), QStringLiteral("其它数据"));
}

// "true" when every table a backup writes came back; otherwise the tables
// the source did not hold, which keep what they held before.
QString RestoredReply(const QStringList& restored, const QStringList& draftsGone = {})
{
    // A draft deleted since the backup does not come back: said, so no one
    // restores again to find it.
    QString gone;
    if (!draftsGone.isEmpty())
        gone = QStringLiteral("备份中的以下草稿在备份之后已被删除，没有恢复：") + draftsGone.join(QStringLiteral("、")) + QStringLiteral("。");
    QStringList kept;
    for (const QString& table : BackupTables())
        // (A backup made before customers kept their identities is whole:
        // the restore keeps those of the customers it brings back.)
        // (Nor is one without the red-letter copies' ties: they are learnt
        // from the documents it brought back.)
        if (!restored.contains(table, Qt::CaseInsensitive) && table.compare(kCustomerOrigins, Qt::CaseInsensitive) != 0
            && table.compare(kRedCopies, Qt::CaseInsensitive) != 0 && table.compare(kClosedDocuments, Qt::CaseInsensitive) != 0
            && table.compare(kCheckOrigins, Qt::CaseInsensitive) != 0 && table.compare(kDroppedDocuments, Qt::CaseInsensitive) != 0
            && !kept.contains(TableCalled(table)))
            kept << TableCalled(table);
    if (kept.isEmpty())
        return gone.isEmpty() ? QStringLiteral("true") : QStringLiteral("数据已恢复。") + gone;
    return QStringLiteral("数据已恢复。此备份中没有以下数据表，这些表未恢复，仍是恢复前的数据：") + kept.join(QStringLiteral("、"))
        + QStringLiteral("。") + gone;
}

// The faults of the rows a restore would bring: every value of its
// column's kind, every id present and once (positive in the tables whose
// ids the system gives from 1 on), every stock row naming goods and a store
// the restored set holds. The refusal, empty when sound.
QString SourceFaults(QSqlDatabase& db, const QString& alias, const QHash<QString, QString>& sourceTables, const QStringList& restored,
                     const QString& setFile)
{
    static const QStringList counted { QStringLiteral("customer"), QStringLiteral("customerbl"), QStringLiteral("goods"),
                                       QStringLiteral("maincheck"), QStringLiteral("detailcheck"), QStringLiteral("storegoods") };
    const auto label = [&](const QString& table) {
        return setFile.isEmpty() ? TableFileName(table) : QStringLiteral("%1”中的表“%2").arg(setFile, table);
    };
    QStringList faults;
    for (const QString& table : restored) {
        const QString source = sourceTables.value(table.toLower());
        if (source.isEmpty() || faults.size() >= kRefusalNamesAtMost)
            continue;
        faults << RowFaults(db, alias, source, table, label(table), counted.contains(table.toLower()) ? IdRule::Positive : IdRule::Present);
    }
    const QString stock = sourceTables.value(QStringLiteral("storegoods"));
    if (faults.isEmpty() && !stock.isEmpty() && restored.contains(QStringLiteral("storegoods"), Qt::CaseInsensitive)) {
        // Goods and stores as the restored set will hold them.
        const auto holder = [&](const QString& table) {
            return restored.contains(table, Qt::CaseInsensitive) && sourceTables.contains(table)
                ? alias + QLatin1Char('.') + SqlIdent(sourceTables.value(table))
                : QStringLiteral("main.") + table;
        };
        QSqlQuery q = RunSql(db, QStringLiteral("select s.rowid, s.id, s.goodsid, s.storeid from %1.%2 s where not exists (select 1 from %3 g where g.id=s.goodsid) "
                                                "or not exists (select 1 from %4 t where t.id=s.storeid) limit %5")
                                     .arg(alias, SqlIdent(stock), holder(QStringLiteral("goods")), holder(QStringLiteral("store")))
                                     .arg(kRefusalNamesAtMost));
        while (q.next())
            faults << QStringLiteral("文件“%1”中id为%2的库存行所指的商品（goodsid=%3）或仓库（storeid=%4）在备份中没有")
                          .arg(label(QStringLiteral("storegoods")), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    }
    return FaultRefusal(QStringLiteral("没有恢复任何数据：备份中有不能恢复的数据："), faults,
                        QStringLiteral("帐套中的数据没有任何改变。请选择一个完好的备份。"));
}

// The refusals of a restore that wrote nothing: what failed, in words.
QString NothingRestored(const QString& why)
{
    return QStringLiteral("没有恢复任何数据：") + why + QStringLiteral("帐套中的数据没有任何改变。");
}

QString NotABackup(const QString& path)
{
    return NothingRestored(QStringLiteral("“%1”不是本系统的备份（其中没有帐套文件，也没有备份写出的数据表文件），或者已经损坏。").arg(QFileInfo(path).fileName()));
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
        return SetUsers::InUseText(qMax(1, alone.others()), QStringLiteral("恢复数据"), alone.users());
    QTemporaryDir staging(QDir(ExchangeFolder(QStringLiteral("intemp"))).exists()
                              ? QDir(ExchangeFolder(QStringLiteral("intemp"))).filePath(QStringLiteral(".restore-XXXXXX"))
                              : QDir::temp().filePath(QStringLiteral("restore-XXXXXX")));
    try {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return NothingRestored(QStringLiteral("找不到备份“%1”。").arg(Arg(args, 0)));
        if (!staging.isValid())
            return NothingRestored(QStringLiteral("应用服务器上不能建立恢复用的临时文件夹（磁盘已满或不能写入）。"));
        // Only what was written and sealed: no log or journal beside a file.
        QStringList unsealed = UnsealedFiles(QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath());
        if (!QFileInfo(path).isDir())
            unsealed.removeIf([&](const QString& fault) { return !fault.contains(QStringLiteral("“%1”").arg(QFileInfo(path).fileName())); });
        if (!unsealed.isEmpty())
            return FaultRefusal(QStringLiteral("没有恢复任何数据："), unsealed, QStringLiteral("帐套中的数据没有任何改变。"));
        QStringList files;
        bool fromFolder = false;
        if (QFileInfo(path).isDir()) {
            files = DbFiles(path);
            fromFolder = true;
        } else if (IsArchive(path)) {
            TBackupFile archive;
            QString noRoom;
            archive.OnError = [&](TBackupFile::Failure failure, const QString& text) {
                if (failure == TBackupFile::Failure::NoRoom)
                    noRoom = text;
            };
            if (!archive.UnpackArchive(path, staging.path()))
                return noRoom.isEmpty() ? NothingRestored(QStringLiteral("备份文件“%1”不能解开，它已经损坏或不是本系统的备份。").arg(QFileInfo(path).fileName()))
                                        : QStringLiteral("没有恢复任何数据：") + noRoom;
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
            try {
                Attached src(db, file);
                if (SoundSource(db, src, allTables)) {
                    setFile = file;
                    break;
                }
            } catch (const RecordError&) {
                // not a database: no account-set file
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
                return NotABackup(path);
            if (mixed)
                return kMixedFiles;
        } else {
            return NotABackup(path);
        }

        Attached src(db, stagedSet);
        const QHash<QString, QString> sourceTables = TablesOf(db, src.Alias());
        if (sourceTables.contains(QStringLiteral("systemset")))
            if (const QString refusal = OfficeBackupOverBranchRefusal(db, src.Alias()); !refusal.isEmpty())
                return refusal;
        // Every row is checked before the first table is replaced.
        if (const QString faults = SourceFaults(db, src.Alias(), sourceTables, restored, setFile.isEmpty() ? QString() : QFileInfo(setFile).fileName());
            !faults.isEmpty())
            return faults;
        // A backup made before deliveries named their orders by id: its
        // documents learn the links once they are in.
        const auto lacks = [&](const QString& table, const QString& column) {
            return restored.contains(table, Qt::CaseInsensitive) && sourceTables.contains(table)
                && !ShapeOf(db, src.Alias(), sourceTables.value(table)).columns.contains(column);
        };
        const bool unlinked = lacks(QStringLiteral("maincheck"), QStringLiteral("ddid")) || lacks(QStringLiteral("detailcheck"), QStringLiteral("ddhid"));
        LargeCache cache(db);
        // One transaction for all of it: the tables, the exchange's memory
        // and the drafts the chain deleted since the backup. A kill or a
        // power cut at any moment leaves the set as it was or as restored.
        WholeTransaction whole(db);
        const LiveCounters live = ReadLiveCounters(db);
        // What the exchange knows is no backup's to take back.
        KeptExchangeMemory memory(db);
        for (const QString& table : restored) {
            // Who may log in stays as it is: a backup never brings back a
            // user, a password or a right the set no longer has.
            if (!sourceTables.contains(table.toLower()) || KeptUsers::KeptByRestore(table))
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
        memory.Merge();
        // A backup made before customers kept their identities: those of
        // the customers it took away go; the rest stay theirs.
        if (!sourceTables.contains(kCustomerOrigins))
            ForgetGoneCustomerOrigins(db);
        // A backup made before red-letter copies were tied: the ties of its
        // copies are learnt again, those of documents it took away go.
        if (!sourceTables.contains(kRedCopies))
            LearnRedCopies(db);
        if (unlinked)
            OrderLinks::LinkStoredDocuments(db);
        // The restored set never gives again an id or a package number the
        // replaced one gave.
        ContinueCounters(db, live);
        const QStringList draftsGone = DropRevivedDrafts(s);
        whole.Commit();
        return RestoredReply(restored, draftsGone);
    } catch (const CommitOutcomeUnknown&) {
        return CommitUnknownText(QStringLiteral("不能确定数据是否已经恢复，请重新启动应用服务器后查看帐套中的数据，需要时再恢复一次"));
    } catch (const DiskError&) {
        return DiskFaultText(QStringLiteral("没有恢复任何数据，帐套中的数据没有任何改变"));
    } catch (const std::exception& e) {
        return NothingRestored(QStringLiteral("恢复时出错（%1）。").arg(QString::fromUtf8(e.what())));
    }
}
