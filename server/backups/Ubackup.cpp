// backup: the tables of the account set as table files in outtemp, all
// read from one snapshot; dckqdata: the attendance of a period as
// timebook.db in outtemp.
#include "exchange/exchangecustomers.h"
#include "exchange/exchangememory.h"
#include "exchange/exchangedropped.h"
#include "exchange/exchangeimport.h"
#include "maintenance/maintenance.h"
#include "maintenance/tablefiles.h"
#include "records/exchangemarks.h"
#include "exchange/exchangerecords.h"
#include "exchange/exchangetaken.h"

#include "records/Urecord.h"
#include "schema.h"
#include "textfuncs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QUuid>

const QStringList& BackupTables()
{
    static const QStringList tables = {
        QStringLiteral("customer"), QStringLiteral("customerbl"), QStringLiteral("databaseset"), QStringLiteral("detailcheck"),
        QStringLiteral("employee"), QStringLiteral("goods"), QStringLiteral("goodsinout"), QStringLiteral("maincheck"),
        QStringLiteral("monthtable"), QStringLiteral("pay"), QStringLiteral("rightinfo"), QStringLiteral("store"),
        QStringLiteral("storegoods"), QStringLiteral("subchange"), QStringLiteral("subject"), QStringLiteral("submonth"),
        QStringLiteral("systemparam"), QStringLiteral("systemset"), QStringLiteral("T_BLOB"), QStringLiteral("timebook"),
        QStringLiteral("userinfo"), QStringLiteral("userright"),
        // The cards and their journal, the price memory and the messages
        // move with the documents, so a restore gives them back together.
        QStringLiteral("card"), QStringLiteral("cardinout"), QStringLiteral("customergoods"), QStringLiteral("noteinout"),
        QStringLiteral("news"), QStringLiteral("note"),
        // The customers' notes and affairs and the message templates: a
        // restore that left them would hand them to the next customer who
        // takes a restored id.
        QStringLiteral("customerbz"), QStringLiteral("customersw"), QStringLiteral("workmb"),
        // The red-letter copies' ties go with the documents they tie.
        QStringLiteral("redcopy"),
        // The identities of the customers taken from other sites go with
        // the customers.
        QStringLiteral("customerorigin"),
        // Where the documents taken from other sites came from, and the
        // documents a year end closed, go with the documents.
        QStringLiteral("checkorigin"), QStringLiteral("chainclosed"), QStringLiteral("chaindropped"),
    };
    return tables;
}

QString backup(Session& s, const QStringList&)
{
    ExchangeFolderLock hold;
    const QString folder = ExchangeFolder(QStringLiteral("outtemp"));
    if (!FolderWritable(folder))
        return QStringLiteral("false");
    // One read of the whole set (VACUUM INTO runs in one read transaction),
    // so the files agree with each other while clients go on posting.
    const QString snapshot = QDir(folder).filePath(QStringLiteral(".snapshot-%1.db").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const QString connection = QStringLiteral("backup-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    try {
        // A set made before customers kept their identities has the table
        // from its first backup on.
        EnsureCustomerOrigins(s.db);
        EnsureClosedDocuments(s.db);
        EnsureCheckOrigins(s.db);
        EnsureDroppedDocuments(s.db);
        // A branch made from head office's backup knows every record in it
        // as head office's, also those added since head office's last export.
        if (!exchangemarks::IsBranch(s.db)) {
            MarkHeadOfficeRecords(s.db, { QStringLiteral("goods"), QStringLiteral("store"), QStringLiteral("employee"), QStringLiteral("subject") });
            KeepDocumentsOfBackup(s.db);
        }
        RunSql(s.db, QStringLiteral("VACUUM INTO ?"), { snapshot });
        {
            QString error;
            QSqlDatabase db = OpenDatabaseFile(snapshot, connection, &error);
            if (!db.isOpen())
                throw RecordError(error);
            RunSql(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
            // Every file of this run carries the same mark: a restore takes
            // the files of one backup only, never a mix with an exchange
            // package or another backup written into the same folder.
            const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
            for (const QString& table : BackupTables())
                WriteTableFile(db, table, folder, QString(), {}, mark);
            db.close();
        }
        ok = true;
    } catch (const std::exception&) {
        ok = false;
    }
    QSqlDatabase::removeDatabase(connection);
    for (const QString& suffix : { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(snapshot + suffix);
    return ok ? QStringLiteral("true") : QStringLiteral("false");
}

namespace {

// A period bound as the sign-ins store it ("yyyy-MM-dd"), read from either
// spelling ("2026-3-1" or "2026-03-01"); empty when it is no date.
QString PeriodDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QString();
    bool ok[3] = { false, false, false };
    const int y = parts.at(0).toInt(&ok[0]), m = parts.at(1).toInt(&ok[1]), d = parts.at(2).toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || parts.at(0).size() != 4 || parts.at(1).size() > 2 || parts.at(2).size() > 2)
        return QString();
    const QDate date(y, m, d);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

QString dckqdata(Session& s, const QStringList& args)
{
    const QStringList items = SplitString(Arg(args, 0), QStringLiteral("|"));
    if (items.size() < 3)
        return QStringLiteral("false");
    // Bounds that are no dates, or a period that ends before it begins,
    // would write an empty file that looks like a month without sign-ins.
    const QString from = PeriodDate(items.at(1)), to = PeriodDate(items.at(2));
    if (from.isEmpty() || to.isEmpty() || from > to)
        return QStringLiteral("false");
    ExchangeFolderLock hold;
    const QString folder = ExchangeFolder(QStringLiteral("outtemp"));
    if (!FolderWritable(folder))
        return QStringLiteral("false");
    try {
        if (!RunSql(s.db, QStringLiteral("select 1 from timebook where rq>=? and rq<=? limit 1"), { from, to }).next())
            return QStringLiteral("此期间没有签到记录。");
        WriteTableFile(s.db, QStringLiteral("timebook"), folder, QStringLiteral("rq>=? and rq<=?"), { from, to });
        return QStringLiteral("true");
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
}
