#pragma once
// Packages changed as a careless or a hostile administrator changes them,
// and sealed again, so that what the import checks of their rows is what
// refuses them (not the seal).
#include "exchangefixture.h"

#include <QCryptographicHash>

namespace crafted {

// Runs statements on a database file, writable.
inline void Change(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("crafted");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        ASSERT_TRUE(d.open()) << path.toStdString();
        QSqlQuery q(d);
        for (const QString& sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// The table of a file made again without its key (so that it can hold rows
// without an id, or with one id twice), with every column declared as text
// when asText.
inline void Unkey(const QString& path, const QString& table, bool asText = false)
{
    QStringList columns;
    {
        const QString name = QStringLiteral("crafted-read");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(path);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
            while (q.next())
                columns << QStringLiteral("\"%1\" %2").arg(q.value(1).toString(), asText ? QStringLiteral("TEXT") : q.value(2).toString());
        }
        QSqlDatabase::removeDatabase(name);
    }
    Change(path, { QStringLiteral("create table t_new (%1)").arg(columns.join(QLatin1Char(','))),
                   QStringLiteral("insert into t_new select * from %1").arg(table), QStringLiteral("drop table %1").arg(table),
                   QStringLiteral("alter table t_new rename to %1").arg(table) });
}

// The digests the settings file lists, made again for the files as they
// are now (a file listed but gone is no longer listed).
inline void Reseal(const QString& folder)
{
    const QString settings = QDir(folder).filePath(QStringLiteral("systemset.db"));
    QList<QPair<QString, QString>> digests;
    QStringList gone;
    {
        const QString name = QStringLiteral("crafted-seal");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(settings);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            q.exec(QStringLiteral("select name from systemset where mkey='数据包文件'"));
            while (q.next()) {
                const QString file = q.value(0).toString();
                QFile bytes(QDir(folder).filePath(file));
                if (!bytes.open(QIODevice::ReadOnly)) {
                    gone << file;
                    continue;
                }
                QCryptographicHash hash(QCryptographicHash::Sha256);
                hash.addData(&bytes);
                digests.append({ file, QString::fromLatin1(hash.result().toHex()) });
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    QStringList sql;
    for (const auto& [file, digest] : digests)
        sql << QStringLiteral("update systemset set f_value='%1' where mkey='数据包文件' and name='%2'").arg(digest, file);
    for (const QString& file : gone)
        sql << QStringLiteral("delete from systemset where mkey='数据包文件' and name='%1'").arg(file);
    Change(settings, sql);
}

} // namespace crafted
