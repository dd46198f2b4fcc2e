#pragma once
// A clerk at a counter for the tests of many clients: saves 3-line retail
// sales of goods 1, 2 and 3 of store 1 the way the sales window does, audits
// them and reverses them, over the wire.
#include "serverfixture.h"
#include "postingreply.h"
#include "wire.h"

#include <QStringList>

class SalesClerk {
public:
    // Connects and logs in; false when the server cannot be reached.
    bool Open(quint16 port)
    {
        if (!m_client.connectTo(QStringLiteral("127.0.0.1"), port, 5000))
            return false;
        LogIn(m_client);
        return m_client.call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }).startsWith(QStringLiteral("deroziv"));
    }

    // Saves a sale of n, n + 1 and n + 2 units at 9.5, 12 and 20.25 a unit,
    // paid in cash; answers its id as text, or the save's reply.
    QString Save(int n)
    {
        const double total = n * 9.5 + (n + 1) * 12 + (n + 2) * 20.25;
        const QString head = QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1"
                                            "|^|customerid=^=0|^|cjmoney=^=%1|^|sfmoney=^=%1|^|subjectid=^=0")
                                 .arg(total);
        QStringList lines;
        const double prices[] = { 9.5, 12, 20.25 };
        for (int g = 0; g < 3; ++g)
            lines << QStringLiteral("goodsid=^=%1|^|number=^=%2|^|price=^=%3|^|je=^=%4|^|zk=^=1")
                         .arg(g + 1)
                         .arg(n + g)
                         .arg(prices[g])
                         .arg((n + g) * prices[g]);
        const QStringList save { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), head, lines.join(QStringLiteral("&^&")),
            QStringLiteral("true"), QStringLiteral("false") };
        if (!m_oneCall)
            return m_client.call(QStringLiteral("writecheckinfo"), save);
        const QString reply = m_client.call(QStringLiteral("writeshcheck"), save + QStringList { QStringLiteral("零售单"), QStringLiteral("yes") });
        QString posted;
        return SavedAndPostedText::Read(reply, nullptr, &posted) ? posted : reply;
    }

    // Saves the sale of Save(n) and audits it by one call, as the sales
    // window does: "true" when posted, else the reply.
    QString SaveAndAudit(int n)
    {
        m_oneCall = true;
        const QString reply = Save(n);
        m_oneCall = false;
        return reply;
    }

    QString Audit(const QString& id)
    {
        return m_client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") });
    }
    QString Reverse(const QString& id)
    {
        return m_client.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("反冲"), QString() });
    }

private:
    WireClient m_client;
    bool m_oneCall = false;
};

// The shop the clerks sell from: store 1 with goods 1-3, each 100,000 units
// at 4, 6.5 and 11.75 a unit (also the opening stock), the opening stage
// over and the month open since January. SQL for a test connection.
inline QStringList SalesShopSql()
{
    return {
        QStringLiteral("insert or replace into store (id, name) values (1, '门店')"),
        QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '镜架A', '/镜架', 4), (2, '镜片B', '/镜片', 6.5), "
                       "(3, '护理液C', '/护理产品', 11.75)"),
        QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values "
                       "(1, 1, 1, 100000, 400000, 100000, 400000), (2, 1, 2, 100000, 650000, 100000, 650000), "
                       "(3, 1, 3, 100000, 1175000, 100000, 1175000)"),
        QStringLiteral("update systemset set f_value='3' where mkey='标识' and name in ('goods','storegoods')"),
        QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('store','monthtable')"),
        QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"),
        QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', '2024-01-01')"),
    };
}

// A real server over the shop the clerks sell from.
class SalesShopServer : public ServerFixture {
protected:
    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        for (const QString& sql : SalesShopSql())
            Exec(QStringLiteral("deroziv"), sql);
    }
};
