#pragma once
// The report benchmarks' account set: a shop's two years, about 200,000
// audited documents with about 1,000,000 lines, 10 stores, 20,000 goods,
// 5,000 customers, with the plans and the straight-SQLite floor of the
// statements the report window runs most.
#include "datadir.h"
#include "shopset.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace ReportShopSet {

inline QString S(const char* utf8) { return QString::fromUtf8(utf8); }

inline constexpr int kDocuments = 200000;
inline constexpr int kGoods = 20000;
inline QString g_bookStart = QStringLiteral("2023-01-01"), g_bookEnd;

inline void Exec(QSqlQuery& q) { ShopSet::Run(q); }

// Goods, stock and document lines over the shop set of ShopSet: lenses by
// power and frames by model and colour; each sale has one to nine lines.
inline bool FillShopSet(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    ShopSet::MakeTwoYearShop(d, kDocuments, kGoods);
    QSqlQuery q(d);
    q.prepare(QStringLiteral("analyze"));
    Exec(q);
    // The end of a day-book period of about 100,000 sales lines from the start.
    q.prepare(QStringLiteral("select m.rq from maincheck m join detailcheck dl on dl.checkid=m.id "
                             "where m.djtype in ('零售单','批发单','销售退货单') order by m.rq limit 1 offset 99999"));
    Exec(q);
    if (q.next())
        g_bookEnd = q.value(0).toString();
    // The plans and the straight-SQLite floor of the benchmarked statements,
    // without and with a covering index of the line sums.
    const QString sales = S("select goods.id,sum(detailcheck.ml) as ml,goods.number,goods.name,sum(detailcheck.number) as xssl,"
                            "sum(detailcheck.je) as xsje from maincheck,detailcheck,goods where maincheck.id=detailcheck.checkid "
                            "and detailcheck.goodsid=goods.id and maincheck.ifcheck='true' and maincheck.ifrollback='false' "
                            "and maincheck.djtype in ('零售单','批发单','销售退货单') group by goods.id,goods.number,goods.name");
    const QString stock = S("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcsl,sum(storegoods.kcmoney) as kcje "
                            "from storegoods,goods,store where storegoods.goodsid=goods.id and storegoods.storeid=store.id "
                            "group by goods.id,goods.number,goods.name order by goods.number");
    auto measure = [&](const char* label, const QString& sql) {
        QSqlQuery plan(d);
        plan.exec(QStringLiteral("explain query plan ") + sql);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QElapsedTimer t;
        t.start();
        QSqlQuery run(d);
        run.setForwardOnly(true);
        run.exec(sql);
        int rows = 0;
        while (run.next())
            ++rows;
        std::fprintf(stderr, "%s: %d rows in %lld ms; plan: %s\n", label, rows, t.elapsed(), qPrintable(steps.join(QStringLiteral(" | "))));
    };
    measure("sales by goods", sales);
    measure("stock by goods", stock);
    if (qEnvironmentVariableIsSet("PQ_BENCH_COVERING")) {
        q.prepare(QStringLiteral("create index if not exists detailcheck_check_sums on detailcheck (checkid, goodsid, number, je, ml)"));
        Exec(q);
        q.prepare(QStringLiteral("create index if not exists detailcheck_goods_sums on detailcheck (goodsid, checkid, number, je, ml)"));
        Exec(q);
        q.prepare(QStringLiteral("create index if not exists storegoods_goods_sums on storegoods (goodsid, storeid, kcnumber, kcmoney)"));
        Exec(q);
        q.prepare(QStringLiteral("analyze"));
        Exec(q);
        measure("sales by goods, covering index", sales);
        measure("stock by goods, covering index", stock);
    }
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

} // namespace ReportShopSet
