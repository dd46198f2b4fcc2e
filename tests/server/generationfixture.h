#pragma once
// Draft generators through a real server: a client logged in on the
// business date 2024-03-01 on a fresh account set, goods, stock and source
// documents written beside the server, and the rows the drafts leave read
// back by SQL.
#include "serverfixture.h"

#include <QStringList>

class GenerationFixture : public ServerFixture {
protected:
    static inline const QString kDb = QStringLiteral("deroziv");
    static inline const QString kDate = QStringLiteral("2024-03-01");

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        m_client = Connect();
        m_client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|") + kDate });
    }

    QString Call(const QString& method, const QStringList& args = {}) { return m_client->call(method, args); }
    // The error text of a call that fails; empty when it answered.
    QString CallError(const QString& method, const QStringList& args = {})
    {
        try {
            m_client->call(method, args);
        } catch (const ServerError& e) {
            return e.text().isEmpty() ? QStringLiteral("?") : e.text();
        }
        return QString();
    }

    static qint64 Count(const QString& sql, const QVariantList& binds = {}) { return One(kDb, sql, binds).toLongLong(); }
    static QString Text(const QString& sql, const QVariantList& binds = {}) { return One(kDb, sql, binds).toString(); }
    static void Sql(const QString& sql, const QVariantList& binds = {}) { Exec(kDb, sql, binds); }

    // The document counter and prefix, and an id counter.
    static QString DocCounter() { return Text(QStringLiteral("select f_value from systemset where mkey='自动编号配置' and name='单据自动编号当前号码'")); }
    static void SetDocCounter(const QString& value, const QString& prefix = QString())
    {
        Sql(QStringLiteral("update systemset set f_value=? where mkey='自动编号配置' and name='单据自动编号当前号码'"), { value });
        Sql(QStringLiteral("update systemset set f_value=? where mkey='自动编号配置' and name='单据自动编号前缀'"), { prefix });
    }
    static QString IdCounter(const QString& table)
    {
        return Text(QStringLiteral("select f_value from systemset where mkey='标识' and name=?"), { table });
    }
    // Keeps the id counters above rows a test wrote with ids of its own.
    static void RaiseCounters()
    {
        for (const char* table : { "maincheck", "detailcheck", "goods", "storegoods", "store", "customer" })
            Sql(QStringLiteral("update systemset set f_value=(select coalesce(max(id),0) from %1) where mkey='标识' and name='%1'")
                    .arg(QLatin1String(table)));
    }

    // count goods from id `first` on, of one class and purchase price.
    static void Goods(qint64 first, int count, const QString& cls, double jhprice, double dbprice = 0)
    {
        Sql(QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
                           "insert into goods (id, number, name, class, jhprice, dbprice) "
                           "select ?+i, 'G'||(?+i), '商品'||(?+i), ?, ?, ? from n"),
            { count, first, first, first, cls, jhprice, dbprice });
    }
    static void Header(qint64 id, const QString& djtype, const QString& number, const QString& extra = QString())
    {
        Sql(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback) values (?, ?, ?, '2024-02-01', 'false', 'false')"),
            { id, number, djtype });
        if (!extra.isEmpty())
            Sql(QStringLiteral("update maincheck set %1 where id=?").arg(extra), { id });
    }
    static void Line(qint64 id, qint64 checkid, qint64 goods, double number, double sfnumber, double price, double zk = 1)
    {
        Sql(QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, sfnumber, price, zk, je, spph) values (?, ?, ?, ?, ?, ?, ?, ?, 'P1')"),
            { id, checkid, goods, number, sfnumber, price, zk, number * price * zk });
    }
    // Every insert into detailcheck fails once the table holds n rows.
    static void FailLinesFrom(qint64 n)
    {
        Sql(QStringLiteral("create trigger fail_lines before insert on detailcheck when (select count(*) from detailcheck) >= %1 "
                           "begin select raise(abort, 'forced failure'); end")
                .arg(n));
    }

    // The drafts of a type made by the call under test: id, number and the
    // count of lines, in id order.
    struct Draft {
        qint64 id = 0;
        QString number;
        qint64 lines = 0;
    };
    static QList<Draft> Drafts(const QString& djtype)
    {
        QList<Draft> drafts;
        Direct(kDb, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, QStringLiteral("select m.id, m.number, (select count(*) from detailcheck l where l.checkid=m.id) "
                                                       "from maincheck m where m.djtype=? and m.rq=? order by m.id"),
                                     { djtype, kDate });
            while (q.next())
                drafts.append({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong() });
        });
        return drafts;
    }
    static QList<qint64> LineCounts(const QList<Draft>& drafts)
    {
        QList<qint64> counts;
        for (const Draft& d : drafts)
            counts << d.lines;
        return counts;
    }

    std::unique_ptr<WireClient> m_client;
};
