// The opening-balances window's stock list over a store of 50,000 goods
// items, against the server program on loopback: the query of the store
// (select, transfer, grid filled, totals) as "查询(&Q)" runs it, and its
// parts (the provider query alone; the grid filled from rows already there).
#include "browser/Ubegininfo.h"
#include "clientbench.h"
#include "shell/Udialog.h"
#include "schema.h"
#include "shopset.h"

#include <QSqlQuery>

namespace {

// kGoods is the number of goods written and the record count the store query must return.
constexpr int kGoods = 50000;

// The shop set with 50,000 goods, each stocked in 总店 and every tenth in
// 分店2 as well.
bool FillGoods(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    // Make builds the full shop set; its goods and stock rows are then deleted and rewritten
    // inside one transaction.
    ShopSet::Make(d, ShopSet::Size());
    // The fixed seed gives the same prices and quantities on every run.
    ShopSet::Random random(7);
    d.transaction();
    QSqlQuery q(d);
    q.exec(QStringLiteral("delete from goods"));
    q.exec(QStringLiteral("delete from storegoods"));
    QSqlQuery goods(d), stock(d);
    goods.prepare(QStringLiteral("insert into goods (id, number, name, class, jhprice, lsprice) values (?, ?, ?, ?, ?, ?)"));
    stock.prepare(QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, ?, ?, ?, ?, ?, ?)"));
    static const char* const kinds[] = { "镜架", "镜片", "太阳镜", "隐形眼镜", "护理液" };
    int stockId = 0;
    for (int i = 1; i <= kGoods; ++i) {
        // The kind cycles with i % 5: i=1 is 镜片 and i=5 is 镜架.
        const QString kind = QString::fromUtf8(kinds[i % 5]);
        // The purchase price ranges over 10 plus Below(900), and the retail price is twice that.
        const double price = 10 + random.Below(900);
        goods.addBindValue(i);
        // The number is zero-padded to six digits: 42 gives G000042.
        goods.addBindValue(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
        goods.addBindValue(kind + QStringLiteral("%1号").arg(i));
        goods.addBindValue(QLatin1Char('/') + kind);
        goods.addBindValue(price);
        goods.addBindValue(price * 2);
        // A failed insert names its table in error and returns before the commit.
        if (!goods.exec()) {
            *error = QStringLiteral("goods");
            return false;
        }
        // Store 1 stocks every item, and store 2 only the items where i % 10 is 0, so there are
        // 50,000 + 5,000 stock rows with ids counted in order.
        for (int store : { 1, 2 }) {
            if (store == 2 && i % 10)
                continue;
            const int n = random.Below(30);
            stock.addBindValue(++stockId);
            stock.addBindValue(store);
            stock.addBindValue(i);
            stock.addBindValue(n);
            // The opening quantity and money are written equal to the current ones.
            stock.addBindValue(n * price);
            stock.addBindValue(n);
            stock.addBindValue(n * price);
            if (!stock.exec()) {
                *error = QStringLiteral("storegoods");
                return false;
            }
        }
    }
    d.commit();
    // The statements and the connection are released before removeDatabase, as in the goods file
    // of the other benchmark.
    q = QSqlQuery();
    goods = QSqlQuery();
    stock = QSqlQuery();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

// Accepts a dialog with an empty result list.
void Accept(TFdialog& d)
{
    d.Accepted = true;
    d.Results.clear();
}

void BM_StockQueryOfAStore(benchmark::State& state)
{
    TFbegininfo w;
    w.OpeningMode = Opening::kStock;
    w.resize(780, 560);
    w.FormShow(); // 总店, the first store
    // The runner is installed after FormShow, so only dialogs opened during the timed queries are
    // answered.
    SetDialogRunner(Accept);
    for (auto _ : state) {
        w.QueryOpeningRows();
        w.StringGrid1->viewport()->grab();
    }
    SetDialogRunner({});
    state.counters["rows"] = w.ClientDataSet1.RecordCount();
    // Store 1 holds every goods item, so anything other than kGoods records marks the run as
    // failed.
    if (w.ClientDataSet1.RecordCount() != kGoods)
        state.SkipWithError("not every goods item of the store");
}
BENCHMARK(BM_StockQueryOfAStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StockQueryOnly(benchmark::State& state)
{
    TFbegininfo w;
    w.OpeningMode = Opening::kStock;
    w.FormShow();
    // The statement for the current store with both filters empty is built once, and the loop
    // times only Open.
    const QString sql = Opening::StockQuerySql(w.CurrentStoreId, QString(), QString());
    for (auto _ : state)
        w.ClientDataSet1.Open(sql);
    state.counters["rows"] = w.ClientDataSet1.RecordCount();
}
BENCHMARK(BM_StockQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StockGridFillAndTotals(benchmark::State& state)
{
    TFbegininfo w;
    w.OpeningMode = Opening::kStock;
    w.FormShow();
    w.ClientDataSet1.Open(Opening::StockQuerySql(w.CurrentStoreId, QString(), QString()));
    // The field rows are read once and the dataset stays loaded, so the loop times layout, filling
    // and totals alone.
    const QList<WritesetRow> fields = w.FieldRows(true);
    for (auto _ : state) {
        w.LayoutOpeningColumns(fields);
        w.FillOpeningRows(fields, Opening::Fill::Later);
        w.ShowOpeningTotals();
    }
    state.counters["rows"] = w.FilledRows();
}
BENCHMARK(BM_StockGridFillAndTotals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunClientBenchmarks(argc, argv, FillGoods);
}
