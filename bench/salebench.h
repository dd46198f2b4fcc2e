#pragma once
// The shop the posting benchmarks sell from: a temporary data folder with the
// default account set, one store holding three goods in plenty, the opening
// stage over and the month open; a real server on loopback; and clients that
// save and audit a 3-line retail sale the way the sales window does.
#include "core/Userver.h"
#include "core/serverstate.h"
#include "datadir.h"
#include "schema.h"
#include "wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace salebench {

inline const QString Db = QStringLiteral("deroziv");
inline const QString SaleDate = QStringLiteral("2026-03-02");

inline bool Run(QSqlDatabase& d, const QString& sql, QString* error)
{
    QSqlQuery q(d);
    if (q.exec(sql))
        return true;
    *error = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// Makes the data folder's set: the template plus the shop's goods.
inline bool PrepareShop(QString* error)
{
    if (!EnsureTemplate(error) || !EnsureServerSetDb(error))
        return false;
    QFile::remove(BusinessDbPath(Db));
    if (!QFile::copy(TemplatePath(), BusinessDbPath(Db))) {
        *error = QStringLiteral("cannot copy the template");
        return false;
    }
    QFile::setPermissions(BusinessDbPath(Db), QFile::ReadOwner | QFile::WriteOwner);
    bool ok = true;
    {
        QSqlDatabase d = OpenDatabaseFile(BusinessDbPath(Db), QStringLiteral("salebench"), error);
        if (!d.isOpen())
            return false;
        const QStringList script {
            QStringLiteral("insert or replace into store (id, name) values (1, '门店')"),
            QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '镜架A', '/镜架', 40), "
                           "(2, '镜片B', '/镜片', 25), (3, '护理液C', '/护理产品', 8)"),
            QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values "
                           "(1, 1, 1, 1000000, 40000000), (2, 1, 2, 1000000, 25000000), (3, 1, 3, 1000000, 8000000)"),
            QStringLiteral("update systemset set f_value='3' where mkey='标识' and name in ('goods','storegoods')"),
            QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='store'"),
            QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"),
            QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2026-01-01')"),
            QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='monthtable'"),
        };
        for (const QString& sql : script)
            if (!(ok = Run(d, sql, error)))
                break;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("salebench"));
    if (!ok)
        return false;
    ServerState::AddAccountSet(QStringLiteral("默认帐套"), Db);
    ServerState::SetActiveSet(QStringLiteral("默认帐套"), Db);
    return true;
}

// One clerk at a counter.
class Counter {
public:
    bool Open(quint16 port, QString* error)
    {
        if (!m_client.connectTo(QStringLiteral("127.0.0.1"), port, 5000, error))
            return false;
        return m_client.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|") + SaleDate }).startsWith(Db);
    }

    // Saves the sale as the sales window does and audits it; answers the
    // audit's reply (or the save's when it failed). *id gets the document,
    // *auditMs the time the audit alone took.
    QString Sell(qint64* id = nullptr, double* auditMs = nullptr)
    {
        const QString head = QStringLiteral("djtype=^=零售单|^|rq=^=") + SaleDate
            + QStringLiteral("|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1|^|customerid=^=0"
                             "|^|cjmoney=^=143|^|sfmoney=^=143|^|subjectid=^=0");
        const QString lines = QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=98|^|je=^=98|^|zk=^=1&^&"
                                             "goodsid=^=2|^|number=^=1|^|price=^=35|^|je=^=35|^|zk=^=1&^&"
                                             "goodsid=^=3|^|number=^=1|^|price=^=10|^|je=^=10|^|zk=^=1");
        const QString saved = m_client.call(QStringLiteral("writecheckinfo"),
            { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), head, lines, QStringLiteral("true"), QStringLiteral("false") });
        bool ok = false;
        const qint64 doc = saved.toLongLong(&ok);
        if (!ok)
            return QStringLiteral("save: ") + saved;
        if (id)
            *id = doc;
        QElapsedTimer clock;
        clock.start();
        const QString reply = m_client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), saved, QStringLiteral("审核"), QStringLiteral("yes") });
        if (auditMs)
            *auditMs = clock.nsecsElapsed() / 1e6;
        return reply;
    }

    QString Reverse(qint64 id)
    {
        return m_client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(id), QStringLiteral("反冲"), QString() });
    }

private:
    WireClient m_client;
};

// Percentile of sorted milliseconds.
inline double Percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5));
    return sorted[i];
}

} // namespace salebench
