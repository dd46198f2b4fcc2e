// The account statement of a retail customer with 100,000 document lines in
// the period, against the server program on loopback: from the button to
// the detail grid filled from the staged rows.
#include "clientbench.h"
#include "datadir.h"
#include "shell/Udialog.h"
#include "reports/actions/Uqdetail.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "schema.h"
#include "shell/Udata.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>

namespace {

// 12,500 documents of 8 lines each make the 100,000 document lines the statement reads.
constexpr int kDocuments = 12500;
constexpr int kLinesPerDocument = 8;

// Fills the set for the statement: one customer (id 1), 200 goods, and 12,500 audited retail
// documents of that customer in March 2024, all in one transaction. Returns false only when the
// file cannot be opened.
bool FillShop(const QString& file, QString* error)
{
    QSqlDatabase d = OpenDatabaseFile(file, QStringLiteral("bench"), error);
    if (!d.isOpen())
        return false;
    {
        QSqlQuery q(d);
        d.transaction();
        q.exec(QStringLiteral("insert into customer (id, number, name, class, qcysmoney) values (1, 'K1', '王客户', '/零售客户', 10.239)"));
        for (int g = 1; g <= 200; ++g)
            q.exec(QStringLiteral("insert into goods (id, number, name, class) values (%1, 'G%1', '商品%1', '/镜架')").arg(g));
        QSqlQuery header(d), line(d);
        header.prepare(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, cjmoney, sfmoney, increase, decrease) "
                                      "values (?, ?, '零售单', ?, 'true', 'false', 1, ?, ?, ?, 0)"));
        line.prepare(QStringLiteral("insert into detailcheck (checkid, goodsid, number, price, je) values (?, ?, 1, ?, ?)"));
        // Each document's lines are written before its header, because the header's amounts are
        // taken from the sum of its line prices.
        for (int id = 1; id <= kDocuments; ++id) {
            double sum = 0;
            for (int l = 0; l < kLinesPerDocument; ++l) {
                // Prices run from 10 to 309. For document 1 the lines cost 17 to 24 and name goods
                // 2 to 9, so its sum is 164.
                const double price = 10 + (id * 7 + l) % 300;
                sum += price;
                line.addBindValue(id);
                line.addBindValue(1 + (id + l) % 200);
                line.addBindValue(price);
                line.addBindValue(price);
                line.exec();
            }
            header.addBindValue(id);
            header.addBindValue(QStringLiteral("LS%1").arg(id));
            // The day is 1 + id % 28, zero-padded, so every document falls between 2024-03-01 and
            // 2024-03-28, inside the period the dialog below answers.
            header.addBindValue(QStringLiteral("2024-03-%1").arg(1 + id % 28, 2, 10, QLatin1Char('0')));
            header.addBindValue(sum - 5);
            header.addBindValue(20.0);
            header.addBindValue(sum - 25);
            header.exec();
        }
        d.commit();
    }
    // The handle is dropped before removeDatabase so that no copy of the connection is still in
    // use. The queries end with the block above for the same reason.
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return true;
}

void BM_StatementOf100000Lines(benchmark::State& state)
{
    RegisterReportHandlers();
    // The period dialog is answered without being shown. The answer is all of March 2024, which
    // holds every document.
    SetDialogRunner([](TFdialog& d) {
        d.Results = { QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31") };
    });
    int rows = 0;
    // The detail window that the action opens is built and queried without being shown. rows keeps
    // the row count of the last run for the counter.
    RegisterWindowOpener(QStringLiteral("TFqdetail"), [&rows](WindowFields& f) {
        TFqdetail detail;
        detail.DetailName = f.value(QStringLiteral("DetailName"));
        detail.ParentWhere = f.value(QStringLiteral("ParentWhere"));
        detail.BuildGridColumns();
        detail.RunDetailQuery();
        rows = detail.DetailData.Count();
    });
    TFquery w;
    w.ReportName = QStringLiteral("应收应付查询");
    w.CanSeeReceivables = true;
    // The report grid is set by hand to a single data row for the customer. Row 0 holds the heads,
    // column 1 the row number and column 2 the name, all inside one model reset. That row is then
    // made current.
    w.StringGrid1->GridModel()->BeginReset();
    StringMatrix& m = w.Grid();
    m.SetColCount(3);
    m.SetRowCount(2);
    m.FixedCols = 2;
    m.SetCell(1, 0, QStringLiteral("行号"));
    m.SetCell(2, 0, QStringLiteral("全名"));
    m.SetCell(0, 1, QStringLiteral("1"));
    m.SetCell(1, 1, QStringLiteral("1"));
    m.SetCell(2, 1, QStringLiteral("王客户"));
    w.StringGrid1->GridModel()->EndReset();
    w.StringGrid1->SetRow(1);
    for (auto _ : state)
        ReportActions::Run(QStringLiteral("BuildAccountStatement"), w);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_StatementOf100000Lines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunClientBenchmarks(argc, argv, FillShop); }
