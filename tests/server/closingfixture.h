#pragma once
// Period closing through a real server: a fresh account set on the business
// date 2024-03-01, subjects, months, stock, customers and history written
// beside the server, and the whole set read back as text to compare states.
#include "generationfixture.h"

#include <QSqlRecord>

class ClosingFixture : public GenerationFixture {
protected:
    static inline const QStringList kTables = {
        QStringLiteral("monthtable"), QStringLiteral("submonth"), QStringLiteral("subject"), QStringLiteral("systemset"),
        QStringLiteral("storegoods"), QStringLiteral("customer"), QStringLiteral("customerbl"), QStringLiteral("customerbz"),
        QStringLiteral("customergoods"), QStringLiteral("goodsinout"), QStringLiteral("card"), QStringLiteral("subchange"),
        QStringLiteral("detailcheck"), QStringLiteral("maincheck"), QStringLiteral("timebook"), QStringLiteral("noteinout"),
        QStringLiteral("news"), QStringLiteral("cardinout"),
    };

    // Every row of the tables above, one line per row.
    static QStringList Snapshot()
    {
        QStringList rows;
        Direct(kDb, [&](QSqlDatabase& d) {
            for (const QString& table : kTables) {
                QSqlQuery q = RunTestSql(d, QStringLiteral("select * from %1 order by id").arg(table));
                while (q.next()) {
                    QStringList cells { table };
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                    rows << cells.join(QLatin1Char('|'));
                }
            }
        });
        return rows;
    }

    void Login(const QString& date) { Call(QStringLiteral("setparam"), { QStringLiteral("超级用户|") + date }); }

    static void SetSubject(const QString& name, double qc, double lj, double by)
    {
        Sql(QStringLiteral("update subject set qcmoney=?, ljmoney=?, bymoney=? where name=?"), { qc, lj, by, name });
    }
    static double SubjectValue(const QString& name, const QString& column)
    {
        return One(kDb, QStringLiteral("select %1 from subject where name=?").arg(column), { name }).toDouble();
    }
    // A set in its first open month, as the first audit leaves it.
    static void FirstMonth(const QString& qsdate = QStringLiteral("2024-02-01"))
    {
        Sql(QStringLiteral("update systemset set f_value='false' where mkey='期初建帐' and name='是否为期初建帐阶段'"));
        if (Count(QStringLiteral("select count(*) from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'")) == 0)
            Sql(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (9001, '期初建帐', '是否为期初建帐阶段', 'false')"));
        Sql(QStringLiteral("insert into monthtable (id, yf, qsdate) values (1, '本月', ?)"), { qsdate });
        Sql(QStringLiteral("delete from systemset where mkey='标识' and name='monthtable'"));
        Sql(QStringLiteral("insert into systemset (id, mkey, name, f_value) values (9002, '标识', 'monthtable', '1')"));
    }
    static qint64 StageRows()
    {
        return Count(QStringLiteral("select count(*) from systemset where mkey='期初建帐' and name='是否为期初建帐阶段'"));
    }

    // The books agree: for every subject but "利润" the balance less the
    // opening value is its closed months plus its open month; "利润"'s row
    // of each closed month is that month's income less expense.
    static void ExpectBooksAgree()
    {
        EXPECT_EQ(Count(QStringLiteral("select count(*) from subject s where s.name<>'利润' and abs(s.ljmoney-s.qcmoney-s.bymoney-"
                                       "coalesce((select sum(m.bymoney) from submonth m where m.subjectid=s.id),0))>1e-6")),
            0);
        EXPECT_EQ(Count(QStringLiteral(
                      "select count(*) from submonth p join subject ps on ps.id=p.subjectid and ps.name='利润' where abs(p.bymoney-"
                      "coalesce((select sum(m.bymoney) from submonth m join subject s on s.id=m.subjectid "
                      "where m.monthid=p.monthid and s.class like '%/收入成果类%'),0)+"
                      "coalesce((select sum(m.bymoney) from submonth m join subject s on s.id=m.subjectid "
                      "where m.monthid=p.monthid and s.class like '%/费用成本类%'),0))>1e-6")),
            0);
    }
    // One month's movements, posted to the balances and the open month as
    // the posting engine does: a sale of 100 at a cost of 60, paid in cash.
    static void Trade(double sale = 100, double cost = 60)
    {
        for (const auto& [name, money] : { std::pair { "销售收入", sale }, { "现金", sale }, { "销售成本", cost }, { "库存商品", -cost } })
            Sql(QStringLiteral("update subject set ljmoney=ljmoney+?, bymoney=bymoney+? where name=?"), { money, money, QString::fromUtf8(name) });
    }
};
