// backup: the tables of the account set as table files in outtemp, all
// read from one snapshot; dckqdata: the attendance of a period as
// timebook.db in outtemp.
#include "maintenance.h"
#include "tablefiles.h"

#include "core/Urecord.h"
#include "schema.h"
#include "textfuncs.h"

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

QString dckqdata(Session& s, const QStringList& args)
{
    const QStringList items = SplitString(Arg(args, 0), QStringLiteral("|"));
    if (items.size() < 3)
        return QStringLiteral("false");
    ExchangeFolderLock hold;
    const QString folder = ExchangeFolder(QStringLiteral("outtemp"));
    if (!FolderWritable(folder))
        return QStringLiteral("false");
    try {
        WriteTableFile(s.db, QStringLiteral("timebook"), folder, QStringLiteral("rq>=? and rq<=?"), { items.at(1), items.at(2) });
        return QStringLiteral("true");
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
}
