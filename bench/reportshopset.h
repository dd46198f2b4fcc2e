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
    ShopSet::Size size;
    size.stores = 10;
    size.customers = 5000;
    size.agents = 40;
    ShopSet::Make(d, size);
    ShopSet::DocumentKind kind;
    kind.types = { S("零售单"), S("零售单"), S("零售单"), S("零售单"), S("零售单"), S("零售单"), S("批发单"), S("进货单"),
                   S("销售退货单"), S("收款单") };
    kind.reversedPerMille = 10;
    kind.first = QDate(2023, 1, 1);
    kind.days = 730;
    ShopSet::AddDocuments(d, size, kDocuments, kind, 7);
    ShopSet::Random random(11);
    d.transaction();
    QSqlQuery q(d);
    q.prepare(QStringLiteral("delete from goods"));
    Exec(q);
    q.prepare(QStringLiteral("delete from storegoods"));
    Exec(q);
    q.prepare(QStringLiteral("insert into goods (id, number, name, spelling, class, pm, xh, color, qgd, sgd, unit, ghs, jhprice, lsprice, price2, dbprice) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= kGoods; ++i) {
        const bool lens = i % 10 < 7;
        const double cost = lens ? 20 + i % 50 : 60 + i % 200;
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(lens ? S("镜片%1").arg(i) : S("镜架%1").arg(i));
        q.addBindValue(lens ? QStringLiteral("JP%1").arg(i) : QStringLiteral("JJ%1").arg(i));
        q.addBindValue(lens ? S("/镜片/树脂") : S("/镜架/全框"));
        q.addBindValue(lens ? S("品牌%1").arg(i % 20) : S("架牌%1").arg(i % 30));
        q.addBindValue(lens ? QString() : QStringLiteral("M%1").arg(i % 300));
        q.addBindValue(lens ? QString() : S("色%1").arg(i % 12));
        q.addBindValue(lens ? QString::number((i % 121) * 0.25) : QString());
        q.addBindValue(lens ? QString::number((i / 121 % 25) * 0.25) : QString());
        q.addBindValue(lens ? S("片") : S("副"));
        q.addBindValue(S("供货商%1").arg(i % 25));
        q.addBindValue(cost);
        q.addBindValue(cost * 2.5);
        q.addBindValue(cost * 1.8);
        q.addBindValue(cost * 1.2);
        Exec(q);
    }
    q.prepare(QStringLiteral("insert into storegoods (storeid, goodsid, kcnumber, kcmoney) values (?,?,?,?)"));
    for (int s = 1; s <= size.stores; ++s)
        for (int g = 1; g <= kGoods; ++g) {
            const int n = random.Below(30) - 2;
            q.addBindValue(s);
            q.addBindValue(g);
            q.addBindValue(n);
            q.addBindValue(n * (20 + g % 50));
            Exec(q);
        }
    QSqlQuery docs(d);
    docs.setForwardOnly(true);
    docs.prepare(QStringLiteral("select id, djtype from maincheck order by id"));
    Exec(docs);
    q.prepare(QStringLiteral("insert into detailcheck (checkid, goodsid, number, price, je, ml, cknumber, ckmoney, rknumber, rkmoney) "
                             "values (?,?,?,?,?,?,?,?,?,?)"));
    while (docs.next()) {
        const qint64 id = docs.value(0).toLongLong();
        const QString type = docs.value(1).toString();
        if (type == S("收款单"))
            continue;
        const int lines = 1 + random.Below(9);
        for (int l = 0; l < lines; ++l) {
            const int g = 1 + random.Below(kGoods);
            const double n = 1 + random.Below(3), price = 50 + random.Below(400);
            const double cost = n * (20 + g % 50);
            const bool in = type == S("进货单") || type == S("销售退货单");
            q.addBindValue(id);
            q.addBindValue(g);
            q.addBindValue(n);
            q.addBindValue(price);
            q.addBindValue(n * price);
            q.addBindValue(in ? 0 : n * price - cost);
            q.addBindValue(in ? 0 : n);
            q.addBindValue(in ? 0 : cost);
            q.addBindValue(in ? n : 0);
            q.addBindValue(in ? cost : 0);
            Exec(q);
        }
    }
    d.commit();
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
