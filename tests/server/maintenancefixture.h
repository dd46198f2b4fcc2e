#pragma once
// A real server whose data folder is a folder of its own inside the test's
// temporary folder, so that outtemp, intemp and backup beside it belong to
// the test.
#include "serverfixture.h"

#include "maintenance/maintenance.h"
#include "snapshot.h"

#include <QDir>
#include <QSqlRecord>

class MaintenanceFixture : public ServerFixture {
protected:
    void beforeStart() override
    {
        const QString data = m_dir.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(data));
        const QString oldTemplate = TemplatePath();
        const QString oldSet = BusinessDbPath(kDb);
        SetDataDir(data);
        ASSERT_TRUE(QFile::rename(oldTemplate, TemplatePath()));
        ASSERT_TRUE(QFile::rename(oldSet, BusinessDbPath(kDb)));
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        QDir().mkpath(Outtemp());
        QDir().mkpath(Intemp());
        QDir().mkpath(Backup());
    }

    QString Outtemp() const { return m_dir.filePath(QStringLiteral("outtemp")); }
    QString Intemp() const { return m_dir.filePath(QStringLiteral("intemp")); }
    // The server's backup folder: files a client names must lie in the
    // server's folders.
    QString Backup() const { return m_dir.filePath(QStringLiteral("backup")); }

    // An account-set file of an older installation in intemp: a right and
    // a column it did not have yet, and a customer under the old column.
    QString OlderSetFile()
    {
        const QString older = QDir(Intemp()).filePath(QStringLiteral("older.db"));
        EXPECT_TRUE(SnapshotDatabase(TemplatePath(), older));
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            d.setDatabaseName(older);
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(QStringLiteral("delete from rightinfo where name='储值卡充值权限'")));
            EXPECT_TRUE(q.exec(QStringLiteral("alter table customer rename column yt to \"use\"")));
            EXPECT_TRUE(q.exec(QStringLiteral("insert into customer (id, name, spelling, \"use\") values (9, '老客户', '', '近用')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        return older;
    }


    // Runs work on a read-only connection to a database file.
    static void ReadFile(const QString& path, const std::function<void(QSqlDatabase&)>& work)
    {
        const QString name = QStringLiteral("readfile");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(path);
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (d.open())
                work(d);
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Every row of a table of a database file as text, in key order.
    static QString TableText(const QString& path, const QString& table, const QString& order = QStringLiteral("1"))
    {
        QString out = QStringLiteral("<cannot open>");
        ReadFile(path, [&](QSqlDatabase& d) {
            out.clear();
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("select * from \"%1\" order by %2").arg(table, order)))
                out = QStringLiteral("<error>");
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.isNull(i) ? QStringLiteral("<null>") : q.record().fieldName(i).toLower() + QLatin1Char(':') + q.value(i).toString());
                out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        });
        return out;
    }
    static QString FileOne(const QString& path, const QString& sql)
    {
        QString out;
        ReadFile(path, [&](QSqlDatabase& d) {
            QSqlQuery q(d);
            if (q.exec(sql) && q.next())
                out = q.value(0).toString();
        });
        return out;
    }
    // Every business table of the set as text.
    static QString SetText()
    {
        QString out;
        for (const QString& table : BackupTables())
            out += table + QLatin1Char('\n') + TableText(BusinessDbPath(kDb), table);
        return out;
    }
    // A retail sale of goods g for amount in store 1, audited: its id, or
    // the answer.
    static QString Sell(WireClient& client, int goods, double amount, const QString& date = QStringLiteral("2024-03-01"))
    {
        const QString id = client.call(QStringLiteral("writecheckinfo"),
                                       { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(),
                                         QStringLiteral("djtype=^=零售单|^|rq=^=%1|^|customerid=^=0|^|khname=^=张三|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1|^|sfmoney=^=%2|^|skje=^=%2|^|subjectid=^=0")
                                             .arg(date)
                                             .arg(amount),
                                         QStringLiteral("goodsid=^=%1|^|number=^=1|^|price=^=%2|^|je=^=%2").arg(goods).arg(amount), QStringLiteral("true"),
                                         QStringLiteral("true") });
        if (id == QLatin1String("false"))
            return id;
        const QString posted = client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QString() });
        return posted == QLatin1String("true") ? id : posted;
    }
    // A set's text without its id counters: a restore gives back the
    // backup's rows, but its counters continue from the replaced set's, so
    // that no id is given twice.
    static QString WithoutCounters(const QString& text)
    {
        QStringList lines = text.split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("|mkey:标识|")); });
        return lines.join(QLatin1Char('\n'));
    }

    static inline const QString kDb = QStringLiteral("deroziv");
};
